/*
 * Moves text between UTF-8 and UTF-32 and tests or trims it by character. `decode_chars` cleans
 * invalid bytes first, and the helpers that have to decode build on it, so bad input turns into
 * U+FFFD instead of an error. `collapse_white_space` runs the full round: decode, work on the
 * characters, encode.
 */
#include "format/chars.hpp"

#include <utf8proc.h>

#include "core/text.hpp"

namespace zenip::format {

std::u32string decode_chars(std::string_view utf8) {
  std::u32string out;
  out.reserve(utf8.size());
  const std::string valid = text::from_utf8_lossy(utf8);
  const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(valid.data());
  utf8proc_ssize_t at = 0;
  const auto size = static_cast<utf8proc_ssize_t>(valid.size());
  while (at < size) {
    utf8proc_int32_t c = 0;
    utf8proc_ssize_t used = utf8proc_iterate(bytes + at, size - at, &c);
    if (used <= 0) {  // cannot happen on lossy-cleaned text; stay total all the same
      out.push_back(U'\uFFFD');
      ++at;
      continue;
    }
    out.push_back(static_cast<char32_t>(c));
    at += used;
  }
  return out;
}

std::string encode_chars(std::u32string_view chars) {
  std::string out;
  out.reserve(chars.size());
  for (char32_t c : chars) {
    utf8proc_uint8_t buffer[4];
    auto n = utf8proc_encode_char(static_cast<utf8proc_int32_t>(c), buffer);
    if (n <= 0) {
      // `utf8proc_encode_char` returns 0 for a value above U+10FFFF; these three bytes are U+FFFD
      // in UTF-8.
      out += "\xEF\xBF\xBD";
    } else {
      out.append(reinterpret_cast<const char*>(buffer), static_cast<size_t>(n));
    }
  }
  return out;
}

bool is_letter(char32_t c) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  switch (utf8proc_category(static_cast<utf8proc_int32_t>(c))) {
    case UTF8PROC_CATEGORY_LU: case UTF8PROC_CATEGORY_LL: case UTF8PROC_CATEGORY_LT:
    case UTF8PROC_CATEGORY_LM: case UTF8PROC_CATEGORY_LO:
      return true;
    default:
      return false;
  }
}

bool is_number(char32_t c) {
  if (c < 0x80) return c >= '0' && c <= '9';
  switch (utf8proc_category(static_cast<utf8proc_int32_t>(c))) {
    // Wider than digits: `½` (No) and `Ⅳ` (Nl) count too.
    case UTF8PROC_CATEGORY_ND: case UTF8PROC_CATEGORY_NL: case UTF8PROC_CATEGORY_NO:
      return true;
    default:
      return false;
  }
}

char32_t first_char(std::string_view utf8) {
  // Most text is ASCII: a byte below 0x80 is its own character, with nothing to decode.
  if (!utf8.empty() && static_cast<unsigned char>(utf8.front()) < 0x80) return static_cast<char32_t>(utf8.front());
  // A UTF-8 character takes at most 4 bytes. The cut may split a later character, which does no
  // harm as just the first is used.
  auto chars = decode_chars(utf8.substr(0, 4));
  return chars.empty() ? U'\uFFFD' : chars.front();
}

std::u32string_view trim_chars(std::u32string_view chars) {
  while (!chars.empty() && is_white_space(chars.front())) chars.remove_prefix(1);
  while (!chars.empty() && is_white_space(chars.back())) chars.remove_suffix(1);
  return chars;
}

std::string_view trim_start(std::string_view utf8) {
  auto trimmed = text::trim(utf8);
  // Returns here because an empty result need not point into `utf8`, which the subtraction below
  // relies on. For ` a b ` the offset is 1 and `a b ` remains.
  if (trimmed.empty()) return {};
  return utf8.substr(static_cast<std::size_t>(trimmed.data() - utf8.data()));
}

bool holds_white_space(std::string_view utf8) {
  for (char32_t c : decode_chars(utf8)) {
    if (is_white_space(c)) return true;
  }
  return false;
}

std::string collapse_white_space(std::string_view utf8) {
  std::u32string out;
  bool gap = false;
  for (char32_t c : decode_chars(utf8)) {
    if (is_white_space(c)) {
      // A gap is just remembered, and its blank written before the next character, so leading and
      // trailing runs leave nothing: ` a  b ` becomes `a b`.
      gap = !out.empty();
      continue;
    }
    if (gap) out.push_back(U' ');
    gap = false;
    out.push_back(c);
  }
  return encode_chars(out);
}

}  // namespace zenip::format
