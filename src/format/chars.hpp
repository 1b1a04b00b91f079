#pragma once
// Characters for the diagram readers: the readers count and test Unicode scalar
// values (a flowchart's masking works position by position), so they decode UTF-8
// once and keep to these small tests. Invalid UTF-8 decodes to U+FFFD, so a reader
// never fails on the bytes it is given.
#include <string>
#include <string_view>

#include "core/text.hpp"

namespace zenip::format {

// The scalar values of `utf8`; each maximal invalid sequence becomes U+FFFD.
std::u32string decode_chars(std::string_view utf8);
std::string encode_chars(std::u32string_view chars);

// Unicode White_Space, core/text.hpp's.
using text::is_white_space;
// Letters (general category L*).
bool is_letter(char32_t c);
// Numbers (general category N*).
bool is_number(char32_t c);
inline bool is_alphanumeric(char32_t c) { return is_letter(c) || is_number(c); }

// The first scalar value of `utf8` (U+FFFD when it starts with an invalid byte);
// `text` must not be empty.
char32_t first_char(std::string_view utf8);

// Without Unicode White_Space at both ends.
std::u32string_view trim_chars(std::u32string_view chars);

// Without Unicode White_Space at the start.
std::string_view trim_start(std::string_view utf8);

// Whether the text holds a Unicode White_Space character.
bool holds_white_space(std::string_view utf8);

// The words of `utf8` split at runs of white space, joined by single blanks (so also
// trimmed).
std::string collapse_white_space(std::string_view utf8);

}  // namespace zenip::format
