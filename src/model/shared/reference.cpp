/*
 * Builds the field tables by which references, context entries and reference inputs are read and
 * written, and gives the two untagged unions read functions of their own. Each `describe` returns
 * a table made once, at its first call. The union readers first take the value in as whole content
 * and then settle the form, so a choice can rest on the keys present and a failed attempt can be
 * followed by another. The `codec_of` specializations put these readers into otherwise generated
 * codecs.
 */
#include "model/shared/reference.hpp"

#include <algorithm>
#include <array>

namespace zenip::model {

using namespace record;

const Struct& describe(Tag<Neighbour>) {
  static const Struct s = structure("Neighbour", {
      field<&Neighbour::key>("key"),
      field<&Neighbour::text>("text"),
  });
  return s;
}

const Struct& describe(Tag<Position>) {
  static const Struct s = structure("Position", {
      field<&Position::block>("block"),
      field<&Position::line>("line"),
      field<&Position::text>("text", omit_absent),
      field<&Position::before>("before", omit_absent),
      field<&Position::after>("after", omit_absent),
  });
  return s;
}

const Struct& describe(Tag<FileRef>) {
  static const Struct s = structure("FileRef", {
      field<&FileRef::root>("root"),
      field<&FileRef::kind>("kind"),
      field<&FileRef::path>("path"),
      field<&FileRef::branch>("branch", omit_absent),
  });
  return s;
}

const Struct& describe(Tag<Reference>) {
  using R = Reference;
  // `anchor` is not `defaulted` here, unlike in RefPlace: a caller may leave it out, a finished
  // reference states it. `excerpt` is left out when false and reads back as false when missing.
  static const Struct s = structure("Reference", {
      field<&R::n>("n"),
      field<&R::page>("page", omit_absent),
      field<&R::diagram>("diagram", omit_absent),
      field<&R::anchor>("anchor"),
      field<&R::position>("position", omit_absent),
      field<&R::marked>("marked", omit_absent),
      field<&R::file>("file", omit_absent),
      field<&R::excerpt>("excerpt", defaulted, omit_false),
  });
  return s;
}

const Struct& describe(Tag<ContextPage>) {
  static const Struct s = variant_structure("ContextEntry::Page", {field<&ContextPage::page>("page")});
  return s;
}

const Struct& describe(Tag<ContextDiagram>) {
  static const Struct s = variant_structure("ContextEntry::Diagram", {field<&ContextDiagram::diagram>("diagram")});
  return s;
}

const Union& describe(Tag<ContextEntry>) {
  static const Union u = untagged<ContextEntry>("ContextEntry");
  return u;
}

const Struct& describe(Tag<RefSelection>) {
  static const Struct s = variant_structure("RefInput::Selection", {
      field<&RefSelection::page>("page"),
      field<&RefSelection::anchors>("anchors"),
  });
  return s;
}

const Struct& describe(Tag<RefPlace>) {
  using P = RefPlace;
  // Every field is optional or defaulted, so hardly any object fails for lack of a key. That is
  // why read_ref_input decides by key instead of trying this form as a fallback.
  static const Struct s = variant_structure("RefInput::Place", {
      field<&P::n>("n", omit_absent),
      field<&P::page>("page", omit_absent),
      field<&P::diagram>("diagram", omit_absent),
      field<&P::anchor>("anchor", defaulted),
      field<&P::marked>("marked", omit_absent),
      field<&P::file>("file", omit_absent),
      field<&P::root>("root", omit_absent),
      field<&P::branch>("branch", omit_absent),
      field<&P::excerpt>("excerpt", defaulted, omit_false),
  });
  return s;
}

const Union& describe(Tag<RefInput>) {
  static const Union u = untagged<RefInput>("RefInput");
  return u;
}

namespace {

[[noreturn]] void mismatch(const Union& u) {
  throw json::ReadError("data did not match any variant of untagged enum " + u.name);
}

// Looks at the key only, not at its value: `"anchors": null` counts as held.
bool holds_key(const json::Content& object, std::string_view key) {
  return std::find(object.keys.begin(), object.keys.end(), key) != object.keys.end();
}

// Reads the value whole; only an object can be an entry, and the forms are tried in
// their declared order, their own failures not reported.
void read_context_entry(Source& src, void* out) {
  const Union& u = describe(Tag<ContextEntry>{});
  json::Content content = src.read_content();
  if (!content.is_object()) mismatch(u);
  for (std::size_t i = 0; i < u.alternatives.size(); ++i) {
    try {
      // `emplace` makes alternative i the active one before its fields are read. For {"diagram":
      // "a.mmd"} form 0 fails for lack of `page`, and the emplace of form 1 replaces whatever the
      // failed attempt left in `out`.
      detail::read_from_content(content, *u.alternatives[i], u.emplace(out, i));
      return;
    } catch (const json::ReadError&) {
      // the next form may fit
    }
  }
  mismatch(u);
}

// The keys only a single place has; beside `anchors` they would be lost.
constexpr std::array<std::string_view, 8> place_only_keys = {"n",    "diagram", "anchor", "marked",
                                                              "file", "root",    "branch", "excerpt"};

void read_ref_input(Source& src, void* out) {
  const Union& u = describe(Tag<RefInput>{});
  json::Content content = src.read_content();
  if (!content.is_object()) mismatch(u);
  auto& input = *static_cast<RefInput*>(out);
  try {
    if (holds_key(content, "anchors")) {
      // `page` is not in the list because both forms have it. A field added to RefPlace alone
      // belongs in the list too. Example: {"page": "a", "anchors": [], "n": 3} is refused because
      // of `n`.
      for (std::string_view key : place_only_keys) {
        // This throw is caught below and leaves the function with the same message.
        if (holds_key(content, key)) mismatch(u);
      }
      detail::read_from_content(content, codec_of<RefSelection>(), &input.emplace<RefSelection>());
    } else {
      detail::read_from_content(content, codec_of<RefPlace>(), &input.emplace<RefPlace>());
    }
  } catch (const json::ReadError&) {
    // Replaces the precise failure, such as a bad anchor, by the general one for the union. The
    // target may already hold a partly read form by then, so its value means nothing after the
    // throw.
    mismatch(u);
  }
}

}  // namespace

// Defaulted outside the class, so the memberwise comparison is generated here alone; a new member
// is compared without a change to this line.
bool Reference::operator==(const Reference&) const = default;

}  // namespace zenip::model

namespace zenip::record {

template <>
const Codec& codec_of<model::ContextEntry, detail::Flavor::plain>() {
  // Copies the generated codec and swaps only `read`, so writing stays as generated. The lambda
  // runs once, at the first call, even with several threads.
  static const Codec codec = [] {
    Codec c = detail::make_codec<model::ContextEntry, detail::Flavor::plain>();
    c.read = &model::read_context_entry;
    return c;
  }();
  return codec;
}

template <>
const Codec& codec_of<model::RefInput, detail::Flavor::plain>() {
  static const Codec codec = [] {
    Codec c = detail::make_codec<model::RefInput, detail::Flavor::plain>();
    c.read = &model::read_ref_input;
    return c;
  }();
  return codec;
}

}  // namespace zenip::record

// A type added to the header's list of codecs made elsewhere needs its line here as well.
ZENIP_CODEC_MADE_HERE(zenip::model::Neighbour);
ZENIP_CODEC_MADE_HERE(zenip::model::Position);
ZENIP_CODEC_MADE_HERE(zenip::model::FileRef);
ZENIP_CODEC_MADE_HERE(zenip::model::Reference);
ZENIP_CODEC_MADE_HERE(zenip::model::ContextPage);
ZENIP_CODEC_MADE_HERE(zenip::model::ContextDiagram);
ZENIP_CODEC_MADE_HERE(zenip::model::ContextEntry);
ZENIP_CODEC_MADE_HERE(zenip::model::RefSelection);
ZENIP_CODEC_MADE_HERE(zenip::model::RefPlace);
ZENIP_CODEC_MADE_HERE(zenip::model::RefInput);
