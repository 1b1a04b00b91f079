// toml++ is used header-only here, so that its TOML 1.1 features (newlines and trailing
// commas in inline tables, "\e" and "\xHH" escapes, times without seconds) are on;
// the shared library of the distribution is built without them.
#undef TOML_HEADER_ONLY
#undef TOML_SHARED_LIB
// Both macros have to be set before the toml++ header is included, since the header reads them
// while it is preprocessed.
#define TOML_HEADER_ONLY 1
#define TOML_ENABLE_UNRELEASED_FEATURES 1
// The parser's internal assertions are not input checks: some fire on malformed text
// (a table header "[,]" or "[\x10a]"), which the parser itself then reports as an
// error. Outside text must never abort the program, so they are off in every build.
#define TOML_ASSERT(expr) static_assert(true)
#include <toml++/toml.h>

#include <algorithm>
#include <cassert>
#include <fmt/format.h>

#include "config/toml.hpp"

namespace zenip::toml {

// ---- values ----

std::string_view kind_name(Kind kind) {
  switch (kind) {
    case Kind::string: return "string";
    case Kind::integer: return "integer";
    case Kind::floating: return "float";
    case Kind::boolean: return "boolean";
    case Kind::date_time: return "date-time";
    case Kind::array: return "array";
    case Kind::table: return "table";
  }
  // Reached only for a number outside the enumerators. The switch has no default, so a compiler
  // can warn when a new kind is added without a name.
  return "value";
}

Value::Value() : kind_(Kind::table), range_{}, data_(Table{}) {}

// `kind` and the alternative held in `data` must agree, and nothing here checks it. Strings and
// date-times share the std::string alternative, so only `kind_` tells them apart.
Value::Value(Kind kind, Range range, Data data) : kind_(kind), range_(range), data_(std::move(data)) {}

Value Value::string(std::string text, Range range) {
  return Value(Kind::string, range, Data(std::in_place_type<std::string>, std::move(text)));
}

Value Value::integer(std::int64_t number, Range range) {
  return Value(Kind::integer, range, Data(std::in_place_type<std::int64_t>, number));
}

Value Value::floating(double number, Range range) {
  return Value(Kind::floating, range, Data(std::in_place_type<double>, number));
}

Value Value::boolean(bool flag, Range range) {
  return Value(Kind::boolean, range, Data(std::in_place_type<bool>, flag));
}

Value Value::date_time(std::string text, Range range) {
  return Value(Kind::date_time, range, Data(std::in_place_type<std::string>, std::move(text)));
}

Value Value::array(Array elements, Range range) {
  return Value(Kind::array, range, Data(std::in_place_type<Array>, std::move(elements)));
}

Value Value::table(Table entries, Range range) {
  // `find` does a binary search and would miss keys in an unsorted table. The check vanishes when
  // NDEBUG is defined, so callers have to sort.
  assert(std::is_sorted(entries.begin(), entries.end(),
                        [](const Entry& a, const Entry& b) { return a.key < b.key; }));
  return Value(Kind::table, range, Data(std::in_place_type<Table>, std::move(entries)));
}

// The accessors do not convert: std::get throws std::bad_variant_access on another alternative, so
// `as_float` on an integer throws. Check `kind()` first.
const std::string& Value::as_string() const { return std::get<std::string>(data_); }
std::int64_t Value::as_integer() const { return std::get<std::int64_t>(data_); }
double Value::as_float() const { return std::get<double>(data_); }
bool Value::as_boolean() const { return std::get<bool>(data_); }
const Value::Array& Value::as_array() const { return std::get<Array>(data_); }
const Value::Table& Value::as_table() const { return std::get<Table>(data_); }

// The search stops at the first key not less than `key`, which need not be equal: among "a" and
// "c", looking for "b" lands on "c", and the comparison turns that into nullptr. The pointer aims
// into this value and lasts only as long as its table.
const Value* Value::find(std::string_view key) const {
  if (kind_ != Kind::table) return nullptr;
  const auto& entries = as_table();
  auto it = std::lower_bound(entries.begin(), entries.end(), key,
                             [](const Entry& e, std::string_view k) { return e.key < k; });
  return it != entries.end() && it->key == key ? &it->value : nullptr;
}

// ---- positions ----

namespace {

constexpr std::string_view utf8_bom = "\xEF\xBB\xBF";

// UTF-8 bytes of the form 10xxxxxx continue a character; each other byte starts one.
bool is_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// toml++ reports 1-based lines and columns counted in code points (a leading byte order
// mark is not counted); this is the one place they become byte offsets.
class Offsets {
 public:
  // Records the byte where each line starts, so "a\nb" gives 0 and 2. With a byte order mark the
  // first line starts at 3, because the parser's columns do not count the mark. Only a view of the
  // text is kept, so the text must outlive this object.
  explicit Offsets(std::string_view text) : text_(text) {
    starts_.push_back(text.starts_with(utf8_bom) ? utf8_bom.size() : 0);
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '\n') starts_.push_back(i + 1);
    }
  }

  std::size_t offset(const ::toml::source_position& p) const {
    if (p.line == 0) return 0;
    std::size_t line = std::min<std::size_t>(p.line, starts_.size());
    std::size_t at = starts_[line - 1];
    for (std::size_t column = 1; column < p.column && at < text_.size(); ++column) {
      ++at;
      while (at < text_.size() && is_continuation(text_[at])) ++at;
    }
    return at;
  }

  Range range(const ::toml::source_region& region) const {
    std::size_t begin = offset(region.begin);
    // An end without a position comes back as 0; the maximum makes that an empty range at `begin`
    // instead of a reversed one.
    return {begin, std::max(begin, offset(region.end))};
  }

 private:
  std::string_view text_;
  std::vector<std::size_t> starts_;
};

// Declared ahead because `convert` and `convert_table` call each other for nested tables.
Value convert(const ::toml::node& node, const Offsets& offsets, std::string_view text);

// The range is a parameter because the root table is given the whole text, while nested tables use
// their own source region.
Value convert_table(const ::toml::table& table, Range range, const Offsets& offsets,
                    std::string_view text) {
  Value::Table entries;
  entries.reserve(table.size());
  for (const auto& [key, value] : table) {
    entries.push_back(Entry{std::string(key.str()), offsets.range(key.source()),
                            convert(value, offsets, text)});
  }
  // `Value::table` requires this byte order, and `find` depends on it.
  std::sort(entries.begin(), entries.end(),
            [](const Entry& a, const Entry& b) { return a.key < b.key; });
  return Value::table(std::move(entries), range);
}

Value convert(const ::toml::node& node, const Offsets& offsets, std::string_view text) {
  Range range = offsets.range(node.source());
  switch (node.type()) {
    case ::toml::node_type::table:
      return convert_table(*node.as_table(), range, offsets, text);
    case ::toml::node_type::array: {
      Value::Array elements;
      for (const auto& element : *node.as_array()) elements.push_back(convert(element, offsets, text));
      return Value::array(std::move(elements), range);
    }
    case ::toml::node_type::string:
      return Value::string(std::string(node.as_string()->get()), range);
    case ::toml::node_type::integer:
      return Value::integer(node.as_integer()->get(), range);
    case ::toml::node_type::floating_point:
      return Value::floating(node.as_floating_point()->get(), range);
    case ::toml::node_type::boolean:
      return Value::boolean(node.as_boolean()->get(), range);
    case ::toml::node_type::date:
    case ::toml::node_type::time:
    case ::toml::node_type::date_time:
      // The three date and time types are not formatted again: the source bytes are cut out, which
      // keeps the spelling the person used.
      return Value::date_time(std::string(text.substr(range.begin, range.end - range.begin)), range);
    case ::toml::node_type::none:
      break;
  }
  return Value();
}

}  // namespace

std::expected<Value, ReadError> parse(std::string_view text) {
  // Built outside the try block so that the handler can still turn the error's position into an
  // offset.
  Offsets offsets(text);
  try {
    ::toml::table root = ::toml::parse(text);
    return convert_table(root, Range{0, text.size()}, offsets, text);
  } catch (const ::toml::parse_error& failure) {
    std::size_t at = offsets.offset(failure.source().begin);
    // The range is empty and marks only where the error begins. Key path and text stay empty here;
    // `finish_error` attaches the text.
    return std::unexpected(ReadError{std::string(failure.description()), {}, Range{at, at}, {}, {}});
  }
}

Position position_of(std::string_view text, std::size_t offset) {
  offset = std::min(offset, text.size());
  Position position;
  std::size_t line_start = 0;
  for (std::size_t i = 0; i < offset; ++i) {
    if (text[i] == '\n') {
      ++position.line;
      line_start = i + 1;
    }
  }
  // The byte order mark takes no column. The minimum keeps an offset inside the mark at column 1.
  if (line_start == 0 && text.starts_with(utf8_bom)) line_start = std::min(offset, utf8_bom.size());
  for (std::size_t i = line_start; i < offset; ++i) {
    if (!is_continuation(text[i])) ++position.column;
  }
  return position;
}

}  // namespace zenip::toml
