#pragma once
// What reading a text gives, in forms a table of cases can compare: the record as
// compact JSON of its present fields (the record framework's writer walking the same
// field tables; config.toml itself is never written),
// or the error as "line:column message @ key.path".
#include <string>
#include <string_view>

#include "config/config.hpp"
#include "core/json.hpp"
#include "core/record.hpp"

namespace zenip::config::testing {

// Absent fields (written as null) left out, so that a dump shows what the file said.
inline json::value without_nulls(const json::value& v) {
  if (v.is_object()) {
    json::object out;
    for (const auto& [key, item] : v.get_object()) {
      if (!item.is_null()) out[key] = without_nulls(item);
    }
    return out;
  }
  if (v.is_array()) {
    json::array out;
    for (const auto& item : v.get_array()) out.push_back(without_nulls(item));
    return out;
  }
  return v;
}

inline json::value view(const Config& config) { return without_nulls(record::to_value(config)); }
inline std::string dump(const Config& config) { return json::to_compact(view(config)); }

inline std::string dotted(const std::vector<std::string>& path) {
  std::string out;
  for (const auto& key : path) out += (out.empty() ? "" : ".") + key;
  return out;
}

// The record's dump, or "L:C message @ path" for an error.
inline std::string outcome(std::string_view text) {
  auto config = try_read_config(text);
  if (config) return dump(*config);
  const toml::ReadError& error = config.error();
  std::string where = "-";
  if (error.range) {
    toml::Position p = toml::position_of(error.text, error.range->begin);
    where = std::to_string(p.line) + ":" + std::to_string(p.column);
  }
  return where + " " + error.message + " @ " + dotted(error.key_path);
}

// The error as a person sees it, or the dump when the text reads.
inline std::string shown(std::string_view text) {
  auto config = try_read_config(text);
  return config ? dump(*config) : toml::display(config.error());
}

struct Case {
  std::string text;
  std::string expected;
};

}  // namespace zenip::config::testing
