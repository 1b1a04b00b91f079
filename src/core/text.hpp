#pragma once
// Small text helpers every area uses: UTF-8 checks and hashing.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zenip::text {

// True when `bytes` is well-formed UTF-8 (no surrogates, no overlong forms).
bool is_valid_utf8(std::string_view bytes);

// Whether the text holds a carriage return or a line feed.
inline bool holds_line_break(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

// Decodes `bytes` as UTF-8, replacing each maximal invalid subsequence with U+FFFD.
std::string from_utf8_lossy(std::string_view bytes);
// The first `count` Unicode scalar values of a UTF-8 text (all of it when shorter); a
// character is never split.
std::string_view first_chars(std::string_view text, std::size_t count);

// FNV-1a, 32-bit.
std::uint32_t fnv1a32(std::string_view bytes);
// FNV-1a, 64-bit.
std::uint64_t fnv1a64(std::string_view bytes);
// FNV-1a 64 as 16 lower-case hexadecimal digits.
std::string fnv1a64_hex(std::string_view bytes);
// FNV-1a 64 of each text, `hashes[i]` of `texts[i]` (the spans of equal size). One
// text's hash is a chain of multiplications each waiting for the one before; the
// chains of four texts side by side take about the time of one.
void fnv1a64_each(std::span<const std::string_view> texts, std::span<std::uint64_t> hashes);
// A 64-bit number as 16 lower-case hexadecimal digits, leading zeros kept.
std::string hex16(std::uint64_t value);

// ASCII digits with an optional leading "+", as a number; none for anything else
// (signs, blanks, an empty text) or a number past 64 bits.
std::optional<std::uint64_t> parse_decimal(std::string_view text);

// ASCII white space: space, tab, line feed, carriage return, form feed, vertical tab.
constexpr bool is_ascii_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

constexpr bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

// Removes ASCII white space (is_ascii_space) from both ends.
std::string_view trim_ascii(std::string_view text);

// The length in bytes of the Unicode White_Space character the text starts with; 0
// when it starts with none.
std::size_t white_space_length(std::string_view text);

// Removes Unicode White_Space characters from both ends.
std::string_view trim(std::string_view text);

// Whether the text holds nothing but Unicode White_Space (an empty text does too).
bool is_blank(std::string_view text);

// Every run of Unicode White_Space becomes one space; none at either end.
std::string collapse_white_space(std::string_view text);

// An ASCII letter in lower case; every other byte (UTF-8 included) unchanged. The one
// ASCII case folding: every comparison or key that ignores ASCII case folds through it.
constexpr char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
// The text with each ASCII letter in lower case (ascii_lower byte by byte).
std::string ascii_lowered(std::string_view text);
// The same folding the other way, for a word whose form is upper case (a placeholder
// of the help, a header name's first letters).
constexpr char ascii_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
std::string ascii_uppered(std::string_view text);

// What split_lines makes of line feeds.
enum class LineEnds {
  every_feed,       // a line after every "\n": "a\n" gives "a" and ""; "" gives one empty line
  final_feed_ends,  // a final "\n" ends the last line: "a\n" gives "a"; "" gives none
  kept,             // as final_feed_ends, each line keeping its "\n"
};

// The one line splitter: views into `text`, split at "\n" only (a "\r" stays in its line).
std::vector<std::string_view> split_lines(std::string_view text, LineEnds ends = LineEnds::every_feed);
// The same, each line without a "\r" at its end: the lines of a text that may end its
// lines with CRLF (not with LineEnds::kept).
std::vector<std::string_view> split_lines_without_cr(std::string_view text, LineEnds ends = LineEnds::every_feed);

// Whether two texts are equal when ASCII letters are compared without regard to case.
bool equals_ascii_caseless(std::string_view a, std::string_view b);

// The text in double quotes with backslash escapes for quotes, backslashes and
// control characters (\n, \r, \t, \0, else \u{hex}), as debug output and error
// messages show a value.
std::string debug_quoted(std::string_view text);

// `text` with every occurrence of `from` (not empty) replaced by `to`, left to right.
std::string replace_all_text(std::string_view text, std::string_view from, std::string_view to);

// The length of the UTF-8 character at the start of `text` (1 for a byte that starts
// none, which gives U+FFFD) and its code point.
std::size_t utf8_char(std::string_view text, char32_t& code);

// Calls fn(code point, its bytes) for each character of `text`; a byte that starts no
// UTF-8 character comes as U+FFFD with that one byte.
template <class Fn>
void each_code_point(std::string_view text, Fn&& fn) {
  std::size_t at = 0;
  while (at < text.size()) {
    char32_t code = static_cast<unsigned char>(text[at]);
    // ASCII, most text, needs no decoding.
    const std::size_t length = code < 0x80 ? 1 : utf8_char(text.substr(at), code);
    fn(code, text.substr(at, length));
    at += length;
  }
}

// Letters and digits of any script (general categories L and N).
bool is_letter_or_digit(char32_t c);

// Unicode White_Space.
bool is_white_space(char32_t c);

// The text in lower case (Unicode); bytes that are no UTF-8 stay as they are.
std::string lower_case_text(std::string_view text);

}  // namespace zenip::text
