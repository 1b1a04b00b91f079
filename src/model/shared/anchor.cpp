/*
 * Describes anchors, the union of seven kinds of place that a remark can point to, along with the
 * small records they are built from. Each kind has its own table of fields, and the union at the
 * end joins them under a "type" tag. That tag list is also the source of anchor_type, so the names
 * written and the names reported to callers can't drift apart.
 */
#include "model/shared/anchor.hpp"

#include <cmath>
#include <fmt/format.h>

#include "core/json.hpp"
#include "core/text.hpp"

namespace zenip::model {

using namespace record;

const Enum& describe(Tag<Side>) {
  // The names go with the enumerators of Side by position, so both have to keep the same order.
  static const Enum e = enumeration<Side>("Side", {"old", "new"});
  return e;
}

const Struct& describe(Tag<Region>) {
  // w and h are left out independently of each other, so a region may come with x and y alone.
  static const Struct s = structure("Region", {
      field<&Region::x>("x"),
      field<&Region::y>("y"),
      field<&Region::w>("w", omit_absent),
      field<&Region::h>("h", omit_absent),
  });
  return s;
}

const Struct& describe(Tag<TimeSpan>) {
  static const Struct s = structure("TimeSpan", {
      field<&TimeSpan::start>("start"),
      field<&TimeSpan::end>("end", omit_absent),
  });
  return s;
}

const Struct& describe(Tag<ViewLevel>) {
  static const Struct s = structure("ViewLevel", {
      field<&ViewLevel::layout>("layout"),
      field<&ViewLevel::level>("level", omit_absent),
  });
  return s;
}

const Struct& describe(Tag<AnchorNode>) {
  // The alternatives of Anchor use variant_structure and carry the union's name as a prefix. Their
  // tables don't list "type": the tag comes from the union below, so no alternative should use
  // that key for a field of its own.
  static const Struct s = variant_structure("Anchor::Node", {field<&AnchorNode::key>("key")});
  return s;
}

const Struct& describe(Tag<AnchorEdge>) {
  using E = AnchorEdge;
  static const Struct s = variant_structure("Anchor::Edge", {
      field<&E::from>("from"),
      field<&E::to>("to"),
      field<&E::label>("label", omit_absent),
      field<&E::index>("index", omit_absent),
  });
  return s;
}

const Struct& describe(Tag<AnchorPoint>) {
  static const Struct s = variant_structure("Anchor::Point", {
      field<&AnchorPoint::x>("x"),
      field<&AnchorPoint::y>("y"),
  });
  return s;
}

const Struct& describe(Tag<AnchorSource>) {
  using S = AnchorSource;
  static const Struct s = variant_structure("Anchor::Source", {
      field<&S::start_line>("start_line"),
      field<&S::end_line>("end_line"),
      field<&S::quote>("quote", omit_absent),
      field<&S::side>("side", omit_absent),
      field<&S::commit>("commit", omit_absent),
      field<&S::excerpt>("excerpt", omit_absent),
  });
  return s;
}

const Struct& describe(Tag<AnchorBlock>) {
  using B = AnchorBlock;
  // An empty regions list is left out when written, and defaulted turns the missing key back into
  // an empty list, so such an anchor survives a round trip unchanged. The optionals after it are
  // dropped one by one when absent.
  static const Struct s = variant_structure("Anchor::Block", {
      field<&B::block>("block"),
      field<&B::part>("part", omit_absent),
      field<&B::regions>("regions", defaulted, omit_empty),
      field<&B::time>("time", omit_absent),
      field<&B::checksum>("checksum", omit_absent),
      field<&B::quote>("quote", omit_absent),
      field<&B::prefix>("prefix", omit_absent),
      field<&B::suffix>("suffix", omit_absent),
      field<&B::excerpt>("excerpt", omit_absent),
      field<&B::view>("view", omit_absent),
  });
  return s;
}

const Struct& describe(Tag<AnchorMessage>) {
  using M = AnchorMessage;
  static const Struct s = variant_structure("Anchor::Message", {
      field<&M::comment>("comment"),
      field<&M::reply>("reply", omit_absent),
      field<&M::by>("by", omit_absent),
      field<&M::quote>("quote", omit_absent),
      field<&M::prefix>("prefix", omit_absent),
      field<&M::suffix>("suffix", omit_absent),
  });
  return s;
}

const Struct& describe(Tag<AnchorDocument>) {
  // The only field is optional, so an anchor on the document as a whole needs no more than its
  // type, "document".
  static const Struct s = variant_structure("Anchor::Document", {
      field<&AnchorDocument::part>("part", omit_absent),
  });
  return s;
}

const Union& describe(Tag<Anchor>) {
  // Tags are matched to the alternatives of Anchor by position: index 0 is "node", index 6 is
  // "document". A new alternative needs its tag at the same place in this list, or the ones after
  // it are written under the wrong type.
  static const Union u =
      tagged<Anchor>("Anchor", "type", {"node", "edge", "point", "source", "block", "message", "document"});
  return u;
}

// Looks the tag up by the index of the held alternative, so index 3 gives "source". at() checks
// the bounds, so an index without a tag throws instead of reading past the list. The view points
// into the static description and stays valid after the anchor is gone.
std::string_view anchor_type(const Anchor& anchor) { return describe(Tag<Anchor>{}).tags.at(anchor.index()); }

std::string debug_anchor(const Anchor& anchor) { return record::debug_text(anchor); }

}  // namespace zenip::model

// Every type described above has its line here, the nested records as well as the anchors. A new
// kind of anchor therefore takes three steps: a describe, a tag in the union's list and a codec
// line.
ZENIP_CODEC_MADE_HERE(zenip::model::Side);
ZENIP_CODEC_MADE_HERE(zenip::model::Region);
ZENIP_CODEC_MADE_HERE(zenip::model::TimeSpan);
ZENIP_CODEC_MADE_HERE(zenip::model::ViewLevel);
ZENIP_CODEC_MADE_HERE(zenip::model::AnchorNode);
ZENIP_CODEC_MADE_HERE(zenip::model::AnchorEdge);
ZENIP_CODEC_MADE_HERE(zenip::model::AnchorPoint);
ZENIP_CODEC_MADE_HERE(zenip::model::AnchorSource);
ZENIP_CODEC_MADE_HERE(zenip::model::AnchorBlock);
ZENIP_CODEC_MADE_HERE(zenip::model::AnchorMessage);
ZENIP_CODEC_MADE_HERE(zenip::model::AnchorDocument);
ZENIP_CODEC_MADE_HERE(zenip::model::Anchor);
