#pragma once
// TOML text as a tree of owned values, each with its kind and its byte range in the
// text, tables holding their entries in ascending byte order of the keys. Parsing is
// done by toml++ (TOML 1.1 where it offers it); this module turns its positions
// (line and column in code points) into byte offsets and its errors into reading
// errors, and displays reading errors the way a person sees them.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace zenip::toml {

// Start and end byte offsets in the text, end exclusive.
struct Range {
  std::size_t begin = 0;
  std::size_t end = 0;
  bool operator==(const Range&) const = default;
};

// A date, a time or a date with time (offset or local) is one kind, held as written.
enum class Kind { string, integer, floating, boolean, date_time, array, table };

// "string", "integer", "float", "boolean", "date-time", "array", "table".
std::string_view kind_name(Kind kind);

struct Entry;

class Value {
 public:
  using Array = std::vector<Value>;
  using Table = std::vector<Entry>;

  Value();  // an empty table at 0..0
  static Value string(std::string text, Range range);
  static Value integer(std::int64_t number, Range range);
  static Value floating(double number, Range range);
  static Value boolean(bool flag, Range range);
  static Value date_time(std::string text, Range range);
  static Value array(Array elements, Range range);
  // `entries` must already be in ascending byte order of their keys.
  static Value table(Table entries, Range range);

  Kind kind() const { return kind_; }
  Range range() const { return range_; }

  // The text of a string, or a date-time as written.
  const std::string& as_string() const;
  std::int64_t as_integer() const;
  double as_float() const;
  bool as_boolean() const;
  const Array& as_array() const;
  // Entries in ascending byte order of their keys.
  const Table& as_table() const;

  // The value under `key` in a table, or nullptr (also for any other kind).
  const Value* find(std::string_view key) const;

 private:
  using Data = std::variant<std::string, std::int64_t, double, bool, Array, Table>;
  // Every factory's one way in.
  Value(Kind kind, Range range, Data data);

  Kind kind_;
  Range range_;
  Data data_;
};

struct Entry {
  std::string key;
  Range key_range;
  Value value;
};

// The one error of a failed read: what went wrong, the keys from the root down to the
// failing key, the byte range of the key or value at fault when known, and the text.
struct ReadError {
  std::string message;
  std::vector<std::string> key_path;
  std::optional<Range> range;
  std::string text;
  // Where `message` quotes the value at fault, so that a secret can be hidden.
  std::optional<Range> quoted;

  bool operator==(const ReadError&) const = default;
};

// Parses `text`; the root table's range is the whole text. A syntax error or a key
// defined twice gives the parser's error with its range (the text not attached).
std::expected<Value, ReadError> parse(std::string_view text);

// Byte offset to 1-based line and column, the column counted in characters.
struct Position {
  std::size_t line = 1;
  std::size_t column = 1;
};
Position position_of(std::string_view text, std::size_t offset);

// Whether the value under this key path is a secret that no error display or log line
// may show. Knows `dictation.jev_key` and keys named like secrets (token, password,
// secret, a `key` or `*_key` name); the settings catalogue can feed it more.
bool is_secret_key(std::span<const std::string> path);
// Whether a value at this path may hold a secret inside it in a form that has no keys
// (a record given as an array of its values).
bool may_hold_secret(std::span<const std::string> path);

// Attaches `text` and hides the value the message quotes when it is a secret.
void finish_error(ReadError& error, std::string_view text);

// The error as a person sees it. With a range and the text:
//   TOML parse error at line L, column C
//     |
//   L | the line
//     |     ^^^
//   message
// without them: the message and, on its own line, "in `a.b`". Secret values on the
// shown line are replaced by "…" and a last line says which key was hidden.
std::string display(const ReadError& error);

}  // namespace zenip::toml
