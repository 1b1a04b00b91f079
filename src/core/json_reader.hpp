#pragma once
// The JSON text tokenizer: a one-pass pull reader over a byte buffer. It builds
// `json::value` and `json::Content`, and the record readers walk text with it
// directly (peek the next byte, step through the members of an object or the
// elements of an array, read a scalar, skip a value).
//
// Positions follow one rule: an error found at a byte that was read names that
// byte; an error found while looking ahead at the next byte names the next byte.
// Lines and columns count from 1; the column counts bytes.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.hpp"
#include "core/json_scan.hpp"

namespace zenip::json {

struct Position {
  std::size_t line = 0;  // 0: no position
  std::size_t column = 0;
};

// A reading failure on its way out of a reader. Converted into zenip::Error at the
// public entry points; internal so that untagged unions can try and discard cheaply.
struct ReadError : std::exception {
  std::string message;
  Position position;
  // The text is no well-formed JSON (or nests too deep, or has more after the value),
  // as opposed to well-formed JSON that a reader refuses: a request body's refusal
  // tells the two apart.
  bool syntax = false;

  explicit ReadError(std::string text, Position where = {}) : message(std::move(text)), position(where) {}
  bool positioned() const { return position.line != 0; }
  // The message and, when there is one, " at line L column C".
  std::string text() const;
  const char* what() const noexcept override { return message.c_str(); }
};

// A number as read: kept as it came.
struct Number {
  enum class Kind : std::uint8_t { u64, i64, f64 };
  Kind kind = Kind::u64;
  union {
    std::uint64_t u = 0;
    std::int64_t i;
    double f;
  };
  static Number of_u64(std::uint64_t n) { Number x; x.u = n; return x; }
  static Number of_i64(std::int64_t n) { Number x; x.kind = Kind::i64; x.i = n; return x; }
  static Number of_f64(double n) { Number x; x.kind = Kind::f64; x.f = n; return x; }
  double as_double() const;
};

// How an error names the value it found: "null", "boolean `true`", "integer `5`",
// "floating point `2.0`", "string \"x\"", "sequence", "map".
std::string describe(const Number& n);
std::string describe_bool(bool b);
std::string describe_string(std::string_view s);
// "invalid type: <found>, expected <expecting>" and its siblings.
std::string invalid_type(std::string_view found, std::string_view expecting);
std::string invalid_value(std::string_view found, std::string_view expecting);
std::string invalid_length(std::size_t length, std::string_view expecting);

namespace msg {
inline constexpr std::string_view eof_list = "EOF while parsing a list";
inline constexpr std::string_view eof_object = "EOF while parsing an object";
inline constexpr std::string_view eof_string = "EOF while parsing a string";
inline constexpr std::string_view eof_value = "EOF while parsing a value";
inline constexpr std::string_view expected_colon = "expected `:`";
inline constexpr std::string_view expected_list_comma = "expected `,` or `]`";
inline constexpr std::string_view expected_object_comma = "expected `,` or `}`";
inline constexpr std::string_view expected_ident = "expected ident";
inline constexpr std::string_view expected_value = "expected value";
inline constexpr std::string_view expected_quote = "expected `\"`";
inline constexpr std::string_view invalid_escape = "invalid escape";
inline constexpr std::string_view invalid_number = "invalid number";
inline constexpr std::string_view number_out_of_range = "number out of range";
inline constexpr std::string_view invalid_code_point = "invalid unicode code point";
inline constexpr std::string_view control_character =
    "control character (\\u0000-\\u001F) found while parsing a string";
inline constexpr std::string_view key_must_be_string = "key must be a string";
inline constexpr std::string_view lone_surrogate = "lone leading surrogate in hex escape";
inline constexpr std::string_view trailing_comma = "trailing comma";
inline constexpr std::string_view trailing_characters = "trailing characters";
inline constexpr std::string_view end_of_hex_escape = "unexpected end of hex escape";
inline constexpr std::string_view recursion_limit = "recursion limit exceeded";
}  // namespace msg

class TextReader {
 public:
  // Arrays and objects nest at most this deep; opening one more level fails.
  static constexpr int max_depth = 127;

  explicit TextReader(std::string_view text) : text_(text) {}

  // ---- where reading stands
  // The last byte consumed, and the next byte.
  Position position() const { return position_of(pos_); }
  Position peek_position() const { return position_of(pos_ < text_.size() ? pos_ + 1 : pos_); }
  // Syntax errors: the text itself is at fault.
  [[noreturn]] void fail(std::string_view message) const;
  [[noreturn]] void fail_at_peek(std::string_view message) const;
  // Gives an error that carries no position yet the position of the last byte consumed.
  void place(ReadError& error) const;
  std::size_t offset() const { return pos_; }
  std::string_view text() const { return text_; }

  // ---- bytes
  // Skips white space (space, tab, CR, LF) and returns the next byte, or -1 at the end.
  int peek_ws() {
    while (pos_ < text_.size()) {
      const auto c = static_cast<unsigned char>(text_[pos_]);
      if (c > ' ' || (c != ' ' && c != '\n' && c != '\t' && c != '\r')) return c;
      ++pos_;
      if (c == '\n') skip_indent();
    }
    return -1;
  }
  int peek() const { return pos_ < text_.size() ? static_cast<unsigned char>(text_[pos_]) : -1; }
  void eat() { ++pos_; }

  // ---- scalars (the first byte already seen by the caller)
  // After the first letter was eaten: the rest of null, true or false.
  void ident(std::string_view rest);
  // At the first digit; for a negative number the `-` is eaten and `positive` is false.
  Number number(bool positive) {
    // Most numbers are integers of a few digits, read here at once; the others, and
    // every malformed one, are left to the general reading.
    const char* first = text_.data() + pos_;
    const char* last = text_.data() + text_.size();
    const char* p = first;
    std::uint64_t magnitude = 0;
    while (p < last && p - first < 19 && is_digit(*p)) magnitude = magnitude * 10 + static_cast<unsigned>(*p++ - '0');
    const auto digits = static_cast<std::size_t>(p - first);
    const bool whole = digits > 0 && digits < 19 && (digits == 1 || *first != '0');
    if (!whole || (p < last && (*p == '.' || *p == 'e' || *p == 'E' || is_digit(*p)))) return general_number(positive);
    pos_ += digits;  // fewer than 19 digits: the magnitude is below 2^63
    return positive ? Number::of_u64(magnitude) : Number::of_i64(-static_cast<std::int64_t>(magnitude));
  }
  // After the opening quote was eaten. The view lives until the next string is read.
  std::string_view string() {
    // Most strings are short, plain ASCII and end inside a few blocks: those are
    // returned as they stand, and anything else is left to the general reading.
    if constexpr (scan::has_blocks) {
      // A byte above ASCII hands the string to the general reading at once, so a long
      // text is not scanned to its end twice.
      const char* data = text_.data();
      for (std::size_t at = pos_; text_.size() - at >= 16; at += 16) {
        const unsigned found = scan::block_specials(data + at);
        const unsigned high = scan::block_high(data + at);
        if (found == 0) {
          if (high != 0) break;
          continue;
        }
        const auto plain = static_cast<unsigned>(std::countr_zero(found));
        if (data[at + plain] != '"' || (high & ((1u << plain) - 1)) != 0) break;
        std::string_view result(data + pos_, at + plain - pos_);
        pos_ = at + plain + 1;
        return result;
      }
    }
    return general_string();
  }

  // ---- whole values
  value read_value();
  Content read_content();
  // Skips the next value, however deep, checking its syntax.
  void skip_value();
  // Only white space may follow.
  void finish();
  // The invalid-type error for the next value (read to name it) and `expecting`.
  [[noreturn]] void invalid_type(std::string_view expecting);

  // ---- containers, after the caller ate the opening bracket
  // Counts one level of nesting before the bracket at the next byte is eaten.
  void enter() {
    if (--depth_left_ == 0) fail_at_peek(msg::recursion_limit);
  }
  void leave() { ++depth_left_; }
  // True when another element follows (not yet read). `first` starts true.
  bool next_element(bool& first) {
    int c = separated(first, ']', msg::expected_list_comma, msg::eof_list);
    if (c == closed) return false;
    if (c < 0) fail_at_peek(msg::eof_value);
    return true;
  }
  // The next key, or nothing at the closing brace. The `:` is read by colon().
  std::optional<std::string_view> next_key(bool& first) {
    int c = separated(first, '}', msg::expected_object_comma, msg::eof_object);
    if (c == closed) return std::nullopt;
    if (c == '"') {
      eat();
      return string();
    }
    if (c >= 0) fail_at_peek(msg::key_must_be_string);
    fail_at_peek(msg::eof_value);
  }
  void colon() {
    int c = peek_ws();
    if (c == ':') {
      eat();
      return;
    }
    fail_at_peek(c < 0 ? msg::eof_object : msg::expected_colon);
  }
  // The closing bracket (or the errors of what stands in its place).
  void end_array();
  void end_object();

 private:
  Position position_of(std::size_t index) const;
  // The spaces that indent a line of pretty text, a word at a time.
  void skip_indent();
  static bool is_digit(int c) { return c >= '0' && c <= '9'; }
  // Between the elements or members of a container: `closed` when its closing byte is
  // next, else the byte after the comma that separates the next one from the one
  // before (none before the first), or -1 at the end of the text.
  static constexpr int closed = -2;
  int separated(bool& first, int close, std::string_view expected_comma, std::string_view eof) {
    int c = peek_ws();
    if (c == close) return closed;
    if (c == ',' && !first) {
      eat();
      c = peek_ws();
    } else if (c >= 0) {
      if (!first) fail_at_peek(expected_comma);
      first = false;
    } else {
      fail_at_peek(eof);
    }
    if (c == close) fail_at_peek(msg::trailing_comma);
    return c;
  }
  // number() and string() for what their quick reading does not settle.
  Number general_number(bool positive);
  std::string_view general_string();
  std::uint16_t hex_escape();
  void escape(std::string& out);
  void skip_string();
  void skip_number();
  double to_double(std::size_t start, bool positive);
  template <class Builder>
  void any(Builder& builder);

  std::string_view text_;
  std::size_t pos_ = 0;
  int depth_left_ = max_depth + 1;
  std::string scratch_;
  // The stacks read_content builds on, kept for the next value.
  std::vector<Content> content_stack_;
  std::vector<std::string> content_keys_;
};

}  // namespace zenip::json
