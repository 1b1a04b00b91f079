/*
 * Reads values out of JSON without throwing on its shape, and shortens text by characters rather
 * than bytes. json_at and json_text work as a pair: a broken path gives a null value, which
 * json_text turns into none.
 */
#include "links/card_text.hpp"

#include "core/text.hpp"

namespace zenip::links {
namespace {

// json_at returns a reference, so its null must outlive the call.
const json::value null_value;

std::size_t char_count(std::string_view text) {
  std::size_t count = 0;
  // Skips UTF-8 continuation bytes (binary 10xxxxxx), so "é", two bytes, counts as one.
  for (unsigned char c : text) count += (c & 0xC0) != 0x80;
  return count;
}

}  // namespace

// The result points into the given value, which must outlive it.
const json::value& json_at(const json::value& value, std::initializer_list<std::string_view> path) {
  const json::value* at = &value;
  for (auto key : path) {
    const auto* object = at->if_object();
    if (!object) return null_value;
    auto it = object->find(key);
    if (it == object->end()) return null_value;
    at = &it->value();
  }
  return *at;
}

std::optional<std::string> json_text(const json::value& value) {
  const auto* string = value.if_string();
  if (!string) return std::nullopt;
  std::string_view trimmed = text::trim(std::string_view(string->data(), string->size()));
  if (trimmed.empty()) return std::nullopt;
  return std::string(trimmed);
}

std::string shorten_text(std::string_view text, std::size_t max) {
  std::string collapsed = text::collapse_white_space(text);
  if (char_count(collapsed) <= max) return collapsed;
  std::string head(text::first_chars(collapsed, max));
  auto space = head.rfind(' ');
  // With max 8, "alpha beta gamma" is cut to "alpha be" and then to "alpha…". A head without a
  // space stays whole.
  if (space != std::string::npos) head.resize(space);
  return head + "\u2026";
}

std::string shorten_description(std::string_view text, std::size_t max) {
  std::string collapsed = text::collapse_white_space(text);
  if (char_count(collapsed) <= max) return collapsed;
  std::string head(text::trim(text::first_chars(collapsed, max)));
  return head + "\u2026";
}

std::string_view strip_www(std::string_view host) {
  while (host.starts_with("www.")) host.remove_prefix(4);
  return host;
}

}  // namespace zenip::links
