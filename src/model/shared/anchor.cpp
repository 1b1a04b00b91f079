#include "model/shared/anchor.hpp"

#include <cmath>
#include <fmt/format.h>

#include "core/json.hpp"
#include "core/text.hpp"

namespace zenip::model {

using namespace record;

const Enum& describe(Tag<Side>) {
  static const Enum e = enumeration<Side>("Side", {"old", "new"});
  return e;
}

const Struct& describe(Tag<Region>) {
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
  static const Struct s = variant_structure("Anchor::Document", {
      field<&AnchorDocument::part>("part", omit_absent),
  });
  return s;
}

const Union& describe(Tag<Anchor>) {
  static const Union u =
      tagged<Anchor>("Anchor", "type", {"node", "edge", "point", "source", "block", "message", "document"});
  return u;
}

std::string_view anchor_type(const Anchor& anchor) { return describe(Tag<Anchor>{}).tags.at(anchor.index()); }

// ---- debug rendering

namespace {

// Builds `Name { key: value, ... }` one field at a time.
class Fields {
 public:
  Fields(std::string& out, std::string_view name) : out_(out) { fmt::format_to(std::back_inserter(out_), "{} {{", name); }
  ~Fields() { out_ += count_ == 0 ? "}" : " }"; }
  Fields(const Fields&) = delete;
  Fields& operator=(const Fields&) = delete;

  // Starts the next field; the caller appends its value.
  std::string& operator()(std::string_view key) {
    out_ += count_++ == 0 ? " " : ", ";
    out_ += key;
    out_ += ": ";
    return out_;
  }

 private:
  std::string& out_;
  int count_ = 0;
};

void put(std::string& out, const std::string& text) { out += text::debug_quoted(text); }

void put(std::string& out, double number) {
  if (std::isnan(number)) {
    out += "NaN";
  } else if (std::isinf(number)) {
    out += number < 0 ? "-inf" : "inf";
  } else {
    json::write_double(out, number);
  }
}
void put(std::string& out, std::uint32_t number) { json::write_uint(out, number); }
void put(std::string& out, Side side) { out += side == Side::old_side ? "Old" : "New"; }

void put(std::string& out, const Region& r);
void put(std::string& out, const TimeSpan& t);
void put(std::string& out, const ViewLevel& v);

template <class T>
void put(std::string& out, const std::optional<T>& value) {
  if (!value) {
    out += "None";
    return;
  }
  out += "Some(";
  put(out, *value);
  out += ')';
}

template <class T>
void put(std::string& out, const std::vector<T>& list) {
  out += '[';
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (i > 0) out += ", ";
    put(out, list[i]);
  }
  out += ']';
}

void put(std::string& out, const Region& r) {
  Fields f(out, "Region");
  put(f("x"), r.x);
  put(f("y"), r.y);
  put(f("w"), r.w);
  put(f("h"), r.h);
}

void put(std::string& out, const TimeSpan& t) {
  Fields f(out, "TimeSpan");
  put(f("start"), t.start);
  put(f("end"), t.end);
}

void put(std::string& out, const ViewLevel& v) {
  Fields f(out, "ViewLevel");
  put(f("layout"), v.layout);
  put(f("level"), v.level);
}

void put(std::string& out, const AnchorNode& a) {
  Fields f(out, "Node");
  put(f("key"), a.key);
}

void put(std::string& out, const AnchorEdge& a) {
  Fields f(out, "Edge");
  put(f("from"), a.from);
  put(f("to"), a.to);
  put(f("label"), a.label);
  put(f("index"), a.index);
}

void put(std::string& out, const AnchorPoint& a) {
  Fields f(out, "Point");
  put(f("x"), a.x);
  put(f("y"), a.y);
}

void put(std::string& out, const AnchorSource& a) {
  Fields f(out, "Source");
  put(f("start_line"), a.start_line);
  put(f("end_line"), a.end_line);
  put(f("quote"), a.quote);
  put(f("side"), a.side);
  put(f("commit"), a.commit);
  put(f("excerpt"), a.excerpt);
}

void put(std::string& out, const AnchorBlock& a) {
  Fields f(out, "Block");
  put(f("block"), a.block);
  put(f("part"), a.part);
  put(f("regions"), a.regions);
  put(f("time"), a.time);
  put(f("checksum"), a.checksum);
  put(f("quote"), a.quote);
  put(f("prefix"), a.prefix);
  put(f("suffix"), a.suffix);
  put(f("excerpt"), a.excerpt);
  put(f("view"), a.view);
}

void put(std::string& out, const AnchorMessage& a) {
  Fields f(out, "Message");
  put(f("comment"), a.comment);
  put(f("reply"), a.reply);
  put(f("by"), a.by);
  put(f("quote"), a.quote);
  put(f("prefix"), a.prefix);
  put(f("suffix"), a.suffix);
}

void put(std::string& out, const AnchorDocument& a) {
  Fields f(out, "Document");
  put(f("part"), a.part);
}

}  // namespace

std::string debug_anchor(const Anchor& anchor) {
  std::string out;
  std::visit([&](const auto& variant) { put(out, variant); }, anchor);
  return out;
}

}  // namespace zenip::model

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
