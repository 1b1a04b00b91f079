/*
 * Walks UTF-8 text once from front to back, lower-casing ASCII bytes on a short path and handing
 * other characters to utf8proc one at a time.
 */
#include "core/unicode_case.hpp"

#include <utf8proc.h>

#include "core/text.hpp"

namespace zenip::text {

std::string unicode_lower(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(utf8.data());
  const auto size = static_cast<utf8proc_ssize_t>(utf8.size());
  utf8proc_ssize_t at = 0;
  while (at < size) {
    if (bytes[at] < 0x80) {  // the common case, without a table lookup
      out.push_back(ascii_lower(static_cast<char>(bytes[at])));
      ++at;
      continue;
    }
    utf8proc_int32_t code = 0;
    utf8proc_ssize_t used = utf8proc_iterate(bytes + at, size - at, &code);
    if (used <= 0) {
      out += "\xEF\xBF\xBD";
      // Only one byte is skipped, so decoding resumes at the very next one: "\xFFa" gives one
      // U+FFFD and then "a".
      ++at;
      continue;
    }
    utf8proc_uint8_t encoded[4];
    utf8proc_ssize_t n = utf8proc_encode_char(utf8proc_tolower(code), encoded);
    out.append(reinterpret_cast<const char*>(encoded), static_cast<std::size_t>(n));
    at += used;
  }
  return out;
}

}  // namespace zenip::text
