#pragma once
// Reading the services' JSON answers into card texts without ever failing on their
// shape, and shortening long texts for cards.
#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "core/json.hpp"

namespace zenip::links {

// The value at a path of keys; null where a key is absent or a value is no object.
const json::value& json_at(const json::value& value, std::initializer_list<std::string_view> path);

// A string, trimmed, when not blank; none for anything else.
std::optional<std::string> json_text(const json::value& value);
inline std::optional<std::string> json_text_at(const json::value& value, std::initializer_list<std::string_view> path) {
  return json_text(json_at(value, path));
}

// Runs of white space become one space; over `max` characters the text is cut before
// its last space within them, and "…" follows.
std::string shorten_text(std::string_view text, std::size_t max);

// Runs of white space become one space; over `max` characters the first `max`, white
// space trimmed from their end, and "…".
std::string shorten_description(std::string_view text, std::size_t max);

// Every leading "www." removed.
std::string_view strip_www(std::string_view host);

}  // namespace zenip::links
