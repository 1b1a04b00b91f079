// Buffered content: construction, comparison and conversion to and from `value`.
#include <cstring>

#include "core/json.hpp"

namespace zenip::json {

namespace {

Content of_kind(Content::Kind kind) {
  Content c;
  c.kind = kind;
  return c;
}

}  // namespace

// Each setter leaves the one member of its kind in the union.
Content Content::of_bool(bool b) { Content c = of_kind(Kind::boolean); c.boolean = b; return c; }
Content Content::of_u64(std::uint64_t n) { Content c = of_kind(Kind::u64); c.u64 = n; return c; }
// The number keeps the kind it is given: of_i64(5) stays i64 and compares unequal to of_u64(5).
Content Content::of_i64(std::int64_t n) { Content c = of_kind(Kind::i64); c.i64 = n; return c; }
Content Content::of_f64(double n) { Content c = of_kind(Kind::f64); c.f64 = n; return c; }
Content Content::of_string(std::string_view s) { Content c = of_kind(Kind::string); c.text = s; return c; }
Content Content::of_array() { return of_kind(Kind::array); }
Content Content::of_object() { return of_kind(Kind::object); }

// Kinds are compared first, so the u64 1 and the f64 1.0 differ, and the switch then reads only
// the union member that kind has set.
bool Content::operator==(const Content& other) const {
  if (kind != other.kind) return false;
  switch (kind) {
    case Kind::null: return true;
    case Kind::boolean: return boolean == other.boolean;
    case Kind::u64: return u64 == other.u64;
    case Kind::i64: return i64 == other.i64;
    // Equal bytes make a NaN equal to an identical NaN, which == alone denies; == in turn makes
    // 0.0 and -0.0 equal, whose bytes differ.
    case Kind::f64: return std::memcmp(&f64, &other.f64, sizeof f64) == 0 || f64 == other.f64;
    case Kind::string: return text == other.text;
    case Kind::array: return items == other.items;
    // Member order and repeats count: {"a":1,"b":2} differs from {"b":2,"a":1}, although both hold
    // the same members.
    case Kind::object: return keys == other.keys && items == other.items;
  }
  return false;
}

// Converts depth first, calling itself for each element or member value, so stack use grows with
// the nesting.
value to_value(const Content& content) {
  switch (content.kind) {
    case Content::Kind::null: return value(nullptr);
    case Content::Kind::boolean: return value(content.boolean);
    case Content::Kind::u64: return value(content.u64);
    case Content::Kind::i64: return value(content.i64);
    case Content::Kind::f64: return value(content.f64);
    case Content::Kind::string: return value(content.text);
    case Content::Kind::array: {
      array out;
      out.reserve(content.items.size());
      for (const auto& item : content.items) out.push_back(to_value(item));
      return out;
    }
    case Content::Kind::object: {
      object out;
      for (std::size_t i = 0; i < content.items.size(); ++i) {
        // Members a:1, b:2, a:3 end as {"a":3,"b":2}, since the second "a" overwrites the value in
        // place. Needs a key for every item, as keys[i] is read unchecked.
        out.insert_or_assign(content.keys[i], to_value(content.items[i]));
      }
      return out;
    }
  }
  return value(nullptr);
}

Content to_content(const value& v) {
  switch (v.kind()) {
    case boost::json::kind::null: return Content();
    case boost::json::kind::bool_: return Content::of_bool(v.get_bool());
    // Equality compares kinds, so without this choice a signed 5 built in memory would differ from
    // the 5 that parsing yields as u64.
    case boost::json::kind::int64:
      // A value built in memory from a signed number that is not negative reads as unsigned.
      return v.get_int64() >= 0 ? Content::of_u64(static_cast<std::uint64_t>(v.get_int64()))
                                : Content::of_i64(v.get_int64());
    case boost::json::kind::uint64: return Content::of_u64(v.get_uint64());
    case boost::json::kind::double_: return Content::of_f64(v.get_double());
    case boost::json::kind::string: return Content::of_string(v.get_string());
    case boost::json::kind::array: {
      Content out = Content::of_array();
      out.items.reserve(v.get_array().size());
      for (const auto& item : v.get_array()) out.items.push_back(to_content(item));
      return out;
    }
    case boost::json::kind::object: {
      Content out = Content::of_object();
      out.keys.reserve(v.get_object().size());
      out.items.reserve(v.get_object().size());
      // Key and value are appended together, which keeps keys[i] naming items[i]. A boost object
      // holds each key once, so repeats dropped by to_value do not come back here.
      for (const auto& member : v.get_object()) {
        out.keys.emplace_back(member.key());
        out.items.push_back(to_content(member.value()));
      }
      return out;
    }
  }
  return Content();
}

}  // namespace zenip::json
