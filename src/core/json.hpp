#pragma once
// JSON text in and out. The in-memory value is Boost.JSON's `value` (objects keep
// insertion order, hashed lookup); reading and writing text are our own so that
// numbers, escapes, layout and error messages come out exactly as zenip's records
// require. `Content` is the buffered form the record readers of unions gather first:
// objects keep every member in order, repeated keys included, and numbers keep
// whether they are unsigned, signed or floating.
//
// Reading errors are zenip::Error with texts such as
//   "expected `,` or `]` at line 3 column 7"
// (lines and columns counted from 1, columns in bytes).
#include <boost/json/value.hpp>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zenip::json {

using boost::json::array;
using boost::json::object;
using boost::json::value;

// ---- reading ----

// One JSON text: any value, white space around it. Numbers: integers that fit stay
// u64 (not negative) or i64; others and those with a fraction or exponent are f64,
// correctly rounded. A repeated key keeps the last value at the first key's place.
// Nesting is limited to 127 levels.
value parse(std::string_view text);
// The text as JSON, or null when it is none (a reply body that may be anything).
value parse_or_null(std::string_view text);

// Buffered content: one JSON value held whole.
struct Content {
  enum class Kind : std::uint8_t { null, boolean, u64, i64, f64, string, array, object };

  Kind kind = Kind::null;
  union {
    std::uint64_t u64 = 0;
    std::int64_t i64;
    double f64;
    bool boolean;
  };
  std::string text;               // string
  std::vector<std::string> keys;  // object: keys[i] names items[i]; repeats kept
  std::vector<Content> items;     // array elements, or object member values

  static Content of_bool(bool b);
  static Content of_u64(std::uint64_t n);
  static Content of_i64(std::int64_t n);
  static Content of_f64(double n);
  static Content of_string(std::string_view s);
  static Content of_array();
  static Content of_object();

  bool is_object() const { return kind == Kind::object; }
  bool is_array() const { return kind == Kind::array; }
  bool operator==(const Content& other) const;
};

// The same reading rules as parse, keeping repeated keys.
Content parse_content(std::string_view text);

// Repeated keys collapse: the last value wins, at the first key's place.
value to_value(const Content& content);
Content to_content(const value& v);

// ---- writing ----

// One line, no white space: {"a":1,"b":[true,null]}
void write_compact(std::string& out, const value& v);
// Two-space indent, ": " after keys, `{}` and `[]` when empty, no trailing newline.
void write_pretty(std::string& out, const value& v);
std::string to_compact(const value& v);
std::string to_pretty(const value& v);

// A quoted JSON string: only `"`, `\`, and characters below U+0020 are escaped
// (\b \f \n \r \t, else \u00xx with lower-case hex); everything else is copied.
void write_string(std::string& out, std::string_view text);
// Shortest round-trip form: 0.0, 1.0, 0.25, 1e+16, 1.5e-7; NaN and infinities as null.
void write_double(std::string& out, double number);
void write_int(std::string& out, std::int64_t number);
void write_uint(std::string& out, std::uint64_t number);

}  // namespace zenip::json
