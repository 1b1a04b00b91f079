// The debug notation of a record, walked from its descriptor over what the writer wrote.
#include <fmt/format.h>

#include "core/record.hpp"
#include "core/text.hpp"

namespace zenip::record {
namespace {

// Renders a written JSON value as text such as `Name { key: value }`, led by the codec rather than
// by the JSON's own shape. put_value and put_fields call each other: a record descends through
// put_fields, and its fields come back through put_value with their own codecs. Both append to one
// string, which debug_text creates and returns.
void put_value(std::string& out, const Codec& codec, const json::value* v);

void put_fields(std::string& out, const Struct& s, const json::object* members) {
  const std::string_view name = s.name;
  const auto colons = name.rfind("::");
  // Keeps what follows the last "::", so "a::b::Point" prints as "Point".
  out += colons == std::string_view::npos ? name : name.substr(colons + 2);
  out += " {";
  bool first = true;
  for (const Field& f : s.fields) {
    // Skipped before `first` changes, so a leading flattened field leaves no stray comma.
    if (f.presence == Presence::flatten) continue;
    out += first ? " " : ", ";
    first = false;
    out += f.key;
    out += ": ";
    // An absent member goes down as null, so its key still prints, with its codec's empty form:
    // None, [] or NaN, for example.
    put_value(out, *f.codec, members ? members->if_contains(f.key) : nullptr);
  }
  out += first ? "}" : " }";
}

void put_value(std::string& out, const Codec& codec, const json::value* v) {
  const bool missing = v == nullptr || v->is_null();
  switch (codec.kind) {
    case Codec::Kind::optional:
      if (missing) {
        out += "None";
        return;
      }
      out += "Some(";
      put_value(out, *codec.inner(), v);
      out += ')';
      return;
    case Codec::Kind::held:
      put_value(out, *codec.inner(), v);
      return;
    case Codec::Kind::list: {
      out += '[';
      if (!missing && v->is_array()) {
        bool first = true;
        for (const auto& element : v->as_array()) {
          if (!first) out += ", ";
          first = false;
          put_value(out, *codec.inner(), &element);
        }
      }
      out += ']';
      return;
    }
    case Codec::Kind::string:
      out += text::debug_quoted(missing || !v->is_string() ? std::string_view() : std::string_view(v->as_string()));
      return;
    case Codec::Kind::enumeration:
      // The empty check guards spelling[0]; "north" prints as "North".
      if (!missing && v->is_string() && !v->as_string().empty()) {
        std::string spelling(v->as_string());
        spelling[0] = text::ascii_upper(spelling[0]);
        out += spelling;
        return;
      }
      break;
    case Codec::Kind::number:
      if (missing) {
        out += "NaN";  // the writer's null for a number that is not finite
        return;
      }
      // Integers leave the switch and print as compact JSON below.
      if (v->is_double()) {
        json::write_double(out, v->as_double());
        return;
      }
      break;
    case Codec::Kind::record:
      put_fields(out, *codec.record(), missing || !v->is_object() ? nullptr : &v->as_object());
      return;
    case Codec::Kind::variant: {
      const Union* u = codec.tagged_union ? codec.tagged_union() : nullptr;
      // Without a usable tag no alternative can be chosen, so the raw JSON is printed instead.
      if (u == nullptr || u->untagged() || missing || !v->is_object()) break;
      const auto* tag = v->as_object().if_contains(u->tag);
      if (tag == nullptr || !tag->is_string()) break;
      const auto index = u->find(std::string_view(tag->as_string()));
      if (!index || u->alternatives[*index]->record == nullptr) break;
      // The alternative reads the same object that holds the tag, not a nested one.
      put_fields(out, *u->alternatives[*index]->record(), &v->as_object());
      return;
    }
    default:
      break;
  }
  // Reached by each case that breaks out, so a value that doesn't fit its codec stays visible.
  out += missing ? "None" : json::to_compact(*v);
}

}  // namespace

std::string debug_text(const Codec& codec, const json::value& written) {
  std::string out;
  put_value(out, codec, &written);
  return out;
}

}  // namespace zenip::record
