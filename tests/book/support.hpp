#pragma once
// Dumps of what the book readers give, in forms a table of cases can compare.
#include <string>
#include <string_view>
#include <vector>

#include "markdown/front_matter.hpp"
#include "core/text.hpp"

namespace zenip::book::testing {

// "text" in quotes with escapes, a list as ["a","b"].
inline std::string dump(const model::PropertyValue& value) {
  if (const auto* text = std::get_if<std::string>(&value)) return text::debug_quoted(*text);
  std::string out = "[";
  for (const auto& item : std::get<std::vector<std::string>>(value)) {
    if (out.size() > 1) out += ",";
    out += text::debug_quoted(item);
  }
  return out + "]";
}

// Each entry as key=value@first-end, joined by " | "; a nested value is "none".
inline std::string dump(const std::vector<markdown::FrontMatterEntry>& entries) {
  std::string out;
  for (const auto& entry : entries) {
    if (!out.empty()) out += " | ";
    out += entry.key + "=" + (entry.value ? dump(*entry.value) : "none") + "@" + std::to_string(entry.first_line) +
           "-" + std::to_string(entry.end_line);
  }
  return out;
}

// The set fields in a fixed order, then the properties.
inline std::string dump(const markdown::FrontMatter& fields) {
  std::string out;
  auto add = [&](std::string part) { out += (out.empty() ? "" : " ") + part; };
  if (fields.title) add("title=" + text::debug_quoted(*fields.title));
  if (fields.summary) add("summary=" + text::debug_quoted(*fields.summary));
  if (fields.order) add("order=" + std::to_string(*fields.order));
  if (fields.parent) add("parent=" + text::debug_quoted(*fields.parent));
  if (fields.file) add("file=" + text::debug_quoted(*fields.file));
  if (fields.progress) add(std::string("progress=") + (*fields.progress ? "yes" : "no"));
  for (const auto& [key, value] : fields.properties) add(key + ":" + dump(value));
  return out;
}

// The content lines of a block as the reader takes them (no "\r" at their ends).
inline std::vector<std::string_view> content_lines(std::string_view text) {
  auto lines = text::split_lines(text);
  for (auto& line : lines) {
    if (line.ends_with('\r')) line.remove_suffix(1);
  }
  return lines;
}

}  // namespace zenip::book::testing
