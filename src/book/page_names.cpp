/*
 * Turns titles into file-name stems and picks out file names and keys with a special role. The
 * stem slugify_title falls back to is one is_untitled_file_name accepts, so the two must change
 * together.
 */
#include "book/page_names.hpp"

#include <algorithm>
#include <cctype>

#include "core/text.hpp"

namespace zenip::book {

bool is_untitled_file_name(const std::filesystem::path& file) {
  const std::string stem = file.stem().string();
  constexpr std::string_view untitled = "untitled";
  if (stem == untitled) return true;
  // The size test turns away a bare "untitled-", for which all_of over no digits would be true.
  if (!stem.starts_with(std::string(untitled) + "-") || stem.size() == untitled.size() + 1) return false;
  const std::string_view digits = std::string_view(stem).substr(untitled.size() + 1);
  return std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// For example "Größe & Maß!" becomes "groesse-mass": the two spaces and the "&" share one dash,
// and the dash for "!" is taken off at the end.
std::string slugify_title(std::string_view title) {
  const std::string_view text = text::trim(title);
  std::string slug;
  auto dash = [&] {
    if (!slug.empty() && slug.back() != '-') slug += '-';
  };
  for (std::size_t at = 0; at < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[at]);
    if (c < 0x80) {
      if (std::isalnum(c)) {
        slug += text::ascii_lower(static_cast<char>(c));
      } else {
        dash();
      }
      ++at;
      continue;
    }
    // Takes in the continuation bytes, so that a letter of several bytes is compared whole and
    // gives at most one dash.
    std::size_t end = at + 1;
    while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
    const std::string_view letter = text.substr(at, end - at);
    at = end;
    // Only the German letters are written out; every other one is a separator.
    if (letter == "\u00df" || letter == "\u1e9e") {
      slug += "ss";
    } else if (letter == "\u00e4" || letter == "\u00c4") {
      slug += "ae";
    } else if (letter == "\u00f6" || letter == "\u00d6") {
      slug += "oe";
    } else if (letter == "\u00fc" || letter == "\u00dc") {
      slug += "ue";
    } else {
      dash();
    }
  }
  while (!slug.empty() && slug.back() == '-') slug.pop_back();
  if (!slug.empty() && slug.front() == '-') slug.erase(0, 1);
  return slug.empty() ? "untitled" : slug;
}

bool is_custom_property_key(std::string_view key) {
  return key != "section" && key != "summary" && key != "title" && key != "order" && key != "path";
}

}  // namespace zenip::book
