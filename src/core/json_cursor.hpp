#pragma once
// Writing JSON text straight into a std::string's buffer: the pieces both writers
// share, the value writer (json_write.cpp) and the record writer (record_write.cpp).
// Room is made ahead of each piece (the string grows by doubling), pieces are copied
// in with their lengths known, and the length is set once at the end, instead of
// appending byte by byte.
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "core/json_scan.hpp"
#include "core/string_fill.hpp"

namespace zenip::json::out {

inline constexpr char hex_digits[] = "0123456789abcdef";

// Longest texts of one number: "-9223372036854775808", "18446744073709551615", and
// "-1.2345678901234567e-308" or "-0.000012345678901234567" for a double.
inline constexpr std::size_t max_number_length = 32;

// The escape of a byte a string cannot hold as it is, written at `p`; returns its end.
inline char* escape_byte(char* p, unsigned char c) {
  *p++ = '\\';
  switch (c) {
    case '"': *p++ = '"'; return p;
    case '\\': *p++ = '\\'; return p;
    case '\b': *p++ = 'b'; return p;
    case '\f': *p++ = 'f'; return p;
    case '\n': *p++ = 'n'; return p;
    case '\r': *p++ = 'r'; return p;
    case '\t': *p++ = 't'; return p;
    default: break;
  }
  std::memcpy(p, "u00", 3);
  p[3] = hex_digits[c >> 4];
  p[4] = hex_digits[c & 0xF];
  return p + 5;
}

// Writes into the string's buffer past its current text. The string is longer than
// the text while writing; the destructor cuts it to what was written.
class Cursor {
 public:
  // A whole value grows the string ahead by as much as it wrote so far (the string
  // doubles its capacity underneath); a single piece grows it by what it needs.
  enum class Growth : std::uint8_t { ahead, exact };

  Cursor(std::string& out, Growth growth) : out_(out), start_(out.size()), used_(start_), growth_(growth) {}
  Cursor(const Cursor&) = delete;
  Cursor& operator=(const Cursor&) = delete;
  ~Cursor() { out_.resize(used_); }

  // Room for `n` more bytes at the returned position; commit(end) keeps what was written.
  char* room(std::size_t n) {
    if (out_.size() - used_ < n) grow(n);
    return out_.data() + used_;
  }
  void commit(const char* end) { used_ = static_cast<std::size_t>(end - out_.data()); }

  void put(char c) {
    char* p = room(1);
    *p = c;
    commit(p + 1);
  }
  void put(std::string_view text) {
    char* p = room(text.size());
    std::memcpy(p, text.data(), text.size());
    commit(p + text.size());
  }

 private:
  void grow(std::size_t n) {
    // Room the string already has (a caller's reserve) is used before any more is made.
    std::size_t size = used_ + n;
    if (size <= out_.capacity()) {
      size = out_.capacity();
    } else if (growth_ == Growth::ahead) {
      size += used_ - start_ + 256;
    }
    // The new bytes are left as they are: each is written before it is committed.
    fill_string(out_, size, [](char*, std::size_t length) { return length; });
  }

  std::string& out_;
  std::size_t start_;
  std::size_t used_;
  Growth growth_;
};

// A string quoted and escaped. Defined in json_write.cpp (compiled for speed), so that
// every writer calls that one copy, whatever the flags of the unit that calls it.
void put_string(Cursor& cursor, std::string_view text);

template <class Integer>
void put_integer(Cursor& cursor, Integer number) {
  char* p = cursor.room(max_number_length);
  cursor.commit(std::to_chars(p, p + max_number_length, number).ptr);
}

inline void put_newline(Cursor& cursor, int indent) {
  const std::size_t spaces = static_cast<std::size_t>(indent) * 2;
  char* p = cursor.room(1 + spaces);
  *p = '\n';
  std::memset(p + 1, ' ', spaces);
  cursor.commit(p + 1 + spaces);
}

// A double by our rules, written at `p` (room for max_number_length); returns its end.
// The shortest round-trip digits, laid out as plain notation for decimal exponents -5
// to 15, else as d.ddde±x; NaN and infinities as null.
char* format_double(char* p, double number);

}  // namespace zenip::json::out
