/*
 * Gives the diagram records and the merge conflict their written form: per type, one function
 * whose table pairs keys or words with members or enumerators. The Tag argument selects the
 * function, and its table is a local static, built on the first call and then shared by reference.
 * Larger records build on smaller ones, up to DiagramOutline. Diagnostic also has a hand-made
 * compact writer that must agree with its table.
 */
#include "model/shared/diagram.hpp"

#include <algorithm>

#include "core/json_cursor.hpp"

namespace zenip::merge {

// Stands in the namespace of Conflict so that argument-dependent lookup on the Tag finds it. Field
// order matters: in the array form only position tells `ours` from `theirs`.
const record::Struct& describe(record::Tag<Conflict>) {
  static const record::Struct s = record::structure("Conflict", {
      record::field<&Conflict::ours>("ours"),
      record::field<&Conflict::theirs>("theirs"),
  });
  return s;
}

}  // namespace zenip::merge

namespace zenip::model {

using namespace record;

const Enum& describe(Tag<Severity>) {
  // Words pair with enumerators by position, here and in the enumerations below, so reordering
  // either side alone changes what a word means.
  static const Enum e = enumeration<Severity>("Severity", {"error", "warning"});
  return e;
}

namespace {

// A page of many broken links carries a finding per link: its compact text written in
// one go, the keys in the order below.
void write_diagnostic_compact(json::out::Cursor& out, const void* record) {
  // The unchecked cast holds because only Diagnostic's own table hands this function out.
  const auto& d = *static_cast<const Diagnostic*>(record);
  constexpr std::string_view before = R"({"severity":")";
  constexpr std::string_view after = R"(","message":)";
  const std::string_view severity = spelling(d.severity);  // plain text, as the enumeration's writer puts it
  // Room for the whole fixed stretch at once: 13 bytes, the word, then 12, so 30 for `error` and
  // 32 for `warning`. Each copy returns where the next begins.
  char* p = out.room(before.size() + severity.size() + after.size());
  p = std::copy(before.begin(), before.end(), p);
  p = std::copy(severity.begin(), severity.end(), p);
  out.commit(std::copy(after.begin(), after.end(), p));
  // The message can hold any text, so it goes through the string writer, which also supplies the
  // quotes: the stretch above stops at the colon.
  json::out::put_string(out, d.message);
  // Tests presence, not value: a line of 0 would still be written.
  if (d.line) {
    out.put(R"(,"line":)");
    json::out::put_integer(out, *d.line);
  }
  out.put('}');
}

}  // namespace

const Struct& describe(Tag<Diagnostic>) {
  using D = Diagnostic;
  // A field added, renamed or moved here needs the same change in write_diagnostic_compact.
  static const Struct s = structure("Diagnostic",
                                    {
                                        field<&D::severity>("severity"),
                                        field<&D::message>("message"),
                                        field<&D::line>("line", omit_absent),
                                    },
                                    {.write_compact = write_diagnostic_compact});
  return s;
}

const Struct& describe(Tag<OutlineNode>) {
  using N = OutlineNode;
  static const Struct s = structure("OutlineNode", {
      field<&N::key>("key"),
      field<&N::label>("label"),
      field<&N::stereotype>("stereotype", omit_absent),
      field<&N::group>("group", omit_absent),
      field<&N::start_line>("start_line"),
      field<&N::end_line>("end_line"),
      field<&N::members>("members", defaulted),
  });
  return s;
}

const Enum& describe(Tag<Arrow>) {
  static const Enum e = enumeration<Arrow>("Arrow", {"forward", "backward", "both"});
  return e;
}

namespace {
// Takes the whole edge, not just the arrow. It must agree with the member's default, so that a
// missing `arrow` key means forward.
bool points_forward(const OutlineEdge& edge) { return edge.arrow == Arrow::forward; }
}  // namespace

const Struct& describe(Tag<OutlineEdge>) {
  using E = OutlineEdge;
  static const Struct s = structure("OutlineEdge", {
      field<&E::from>("from"),
      field<&E::to>("to"),
      field<&E::relation>("relation"),
      field<&E::arrow>("arrow", defaulted, omit_if<&points_forward>()),
      field<&E::label>("label", omit_absent),
      field<&E::index>("index"),
      field<&E::line>("line"),
  });
  return s;
}

const Enum& describe(Tag<LineStyle>) {
  static const Enum e = enumeration<LineStyle>("LineStyle", {"solid", "dashed", "dotted"});
  return e;
}

const Struct& describe(Tag<NodeSwatch>) {
  static const Struct s = variant_structure("Swatch::Node", {
      field<&NodeSwatch::fill>("fill", omit_absent),
      field<&NodeSwatch::stroke>("stroke", omit_absent),
  });
  return s;
}

const Struct& describe(Tag<LineSwatch>) {
  static const Struct s = variant_structure("Swatch::Line", {
      field<&LineSwatch::stroke>("stroke"),
      field<&LineSwatch::pattern>("pattern"),
  });
  return s;
}

const Union& describe(Tag<Swatch>) {
  // Words follow the order of the variant's alternatives: `node` for NodeSwatch, `line` for
  // LineSwatch.
  static const Union u = tagged<Swatch>("Swatch", "swatch", {"node", "line"});
  return u;
}

const Struct& describe(Tag<LegendEntry>) {
  using L = LegendEntry;
  // Flattening puts the swatch's keys beside the entry's own, as in
  // {"label":"Done","swatch":"line","stroke":"red","pattern":"dashed","line":4}. A swatch field
  // named `label` or `line` would therefore collide.
  static const Struct s = structure("LegendEntry", {
      field<&L::label>("label"),
      field<&L::swatch>("swatch", flatten),
      field<&L::line>("line"),
  });
  return s;
}

const Struct& describe(Tag<DiagramOutline>) {
  using O = DiagramOutline;
  // Only an empty legend is left out; empty nodes, edges and diagnostics are still written as
  // empty arrays.
  static const Struct s = structure("DiagramOutline", {
      field<&O::kind>("kind", omit_absent),
      field<&O::title>("title", omit_absent),
      field<&O::nodes>("nodes", defaulted),
      field<&O::edges>("edges", defaulted),
      field<&O::diagnostics>("diagnostics", defaulted),
      field<&O::legend>("legend", defaulted, omit_empty),
  });
  return s;
}

bool DiagramOutline::operator==(const DiagramOutline&) const = default;

const Struct& describe(Tag<FormatEntry>) {
  using F = FormatEntry;
  static const Struct s = structure("FormatEntry", {
      field<&F::id>("id"),
      field<&F::name>("name"),
      field<&F::extensions>("extensions"),
      field<&F::kinds>("kinds"),
      field<&F::renderer>("renderer"),
  });
  return s;
}

}  // namespace zenip::model

// Counterparts of the header's ZENIP_CODEC_MADE_ELSEWHERE lines; the two lists must name the same
// types.
ZENIP_CODEC_MADE_HERE(zenip::merge::Conflict);
ZENIP_CODEC_MADE_HERE(zenip::model::Severity);
ZENIP_CODEC_MADE_HERE(zenip::model::Diagnostic);
ZENIP_CODEC_MADE_HERE(zenip::model::OutlineNode);
ZENIP_CODEC_MADE_HERE(zenip::model::Arrow);
ZENIP_CODEC_MADE_HERE(zenip::model::OutlineEdge);
ZENIP_CODEC_MADE_HERE(zenip::model::LineStyle);
ZENIP_CODEC_MADE_HERE(zenip::model::NodeSwatch);
ZENIP_CODEC_MADE_HERE(zenip::model::LineSwatch);
ZENIP_CODEC_MADE_HERE(zenip::model::Swatch);
ZENIP_CODEC_MADE_HERE(zenip::model::LegendEntry);
ZENIP_CODEC_MADE_HERE(zenip::model::DiagramOutline);
ZENIP_CODEC_MADE_HERE(zenip::model::FormatEntry);
