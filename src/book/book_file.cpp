// The book file's records, one table each, and its reading.
#include "book/book_file.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>

#include "config/toml_source.hpp"

namespace zenip::book {

using namespace record;

// The description is built on the first call and every later call returns a reference to the same
// object; C++ runs the initialization of a function-local static once, even when several threads
// arrive together. The other describe functions here work the same way.
const Struct& describe(Tag<SectionConfig>) {
  // The array form must hold all three values.
  static const Struct s = structure("SectionConfig",
                                    {
                                        field<&SectionConfig::id>("id"),
                                        field<&SectionConfig::title>("title", array_required),
                                        field<&SectionConfig::order>("order", array_required),
                                    },
                                    {.refuse_unknown = true});
  return s;
}

const Struct& describe(Tag<PageListConfig>) {
  static const Struct s = structure("PageListConfig", {field<&PageListConfig::progress>("progress", array_required)},
                                    {.refuse_unknown = true});
  return s;
}

const Struct& describe(Tag<BookSettings>) {
  static const Struct s = structure("BookSettings",
                                    {
                                        field<&BookSettings::file>("file", array_required),
                                        field<&BookSettings::modes>("modes", defaulted),
                                    },
                                    {.refuse_unknown = true});
  return s;
}

namespace {

// Must name the same keys as the fields in describe(Tag<LinkedConfig>). A field added there but
// not here would be read into its member and also stored in `extra`, as if it were a foreign key.
constexpr std::array<std::string_view, 5> linked_config_keys = {"path", "title", "order", "section", "summary"};

// Deep equality of two TOML values, recursing through arrays and tables; LinkedConfig's comparison
// uses it for `extra`. Kinds must match first, so the integer 1 and the float 1.0 differ.
bool same_toml_value(const toml::Value& a, const toml::Value& b) {
  if (a.kind() != b.kind()) return false;
  switch (a.kind()) {
    case toml::Kind::string:
    // A date-time is compared through its string as well; the kind check above keeps it from
    // equalling a plain string with the same text.
    case toml::Kind::date_time: return a.as_string() == b.as_string();
    case toml::Kind::integer: return a.as_integer() == b.as_integer();
    // Plain floating-point equality: nan differs even from itself, while 0.0 equals -0.0.
    case toml::Kind::floating: return a.as_float() == b.as_float();
    case toml::Kind::boolean: return a.as_boolean() == b.as_boolean();
    case toml::Kind::array: {
      const auto& left = a.as_array();
      const auto& right = b.as_array();
      if (left.size() != right.size()) return false;
      for (std::size_t i = 0; i < left.size(); ++i) {
        if (!same_toml_value(left[i], right[i])) return false;
      }
      return true;
    }
    case toml::Kind::table: {
      // Entries are matched by position, not looked up by key, so two tables are equal only when
      // as_table() gives the same keys in the same order.
      const auto& left = a.as_table();
      const auto& right = b.as_table();
      if (left.size() != right.size()) return false;
      for (std::size_t i = 0; i < left.size(); ++i) {
        if (left[i].key != right[i].key || !same_toml_value(left[i].value, right[i].value)) return false;
      }
      return true;
    }
  }
  return false;
}

// The framework reads an entry's own five keys and lets every other key pass; those
// are kept here with their TOML values, which JSON-shaped reading would flatten (a
// date-time would turn into a string).
void keep_extra_keys(const toml::Value& root, BookConfig& config) {
  // The document is read a second time next to the finished config: entry i of the `pages` array
  // belongs to config.pages[i]. A book file without such an array has nothing to keep.
  const toml::Value* pages = root.find("pages");
  if (!pages || pages->kind() != toml::Kind::array) return;
  const auto& entries = pages->as_array();
  for (std::size_t i = 0; i < entries.size() && i < config.pages.size(); ++i) {
    // A skipped entry still uses up its index, so the entries after it stay paired with their own
    // pages.
    if (entries[i].kind() != toml::Kind::table) continue;
    for (const auto& entry : entries[i].as_table()) {
      bool own = false;
      for (std::string_view key : linked_config_keys) own = own || entry.key == key;
      // For example, an entry with `path` and `status` puts only `status` into `extra`.
      if (!own) config.pages[i].extra.insert_or_assign(entry.key, entry.value);
    }
  }
}

// The TOML parser refuses an integer beyond 64 bits as a syntax error placed after the
// number; the book file tells it as a value out of range, placed on the number.
void reword_integer_overflow(toml::ReadError& error, std::string_view text) {
  // The parser's error is recognized by its wording alone. Were that wording to change, this test
  // would no longer match and the error would pass through as the parser gave it.
  constexpr std::string_view tail = "' is not representable in 64 bits";
  if (!error.range || !error.message.ends_with(tail) || error.message.find("integer: '") == std::string::npos) return;
  // The error's start is where the number ends. It is capped at the text's length so that the
  // backward walk below never reads past the text. With `order = 99999999999999999999` the end is
  // 28, the walk stops at the space, and begin becomes 8.
  std::size_t end = std::min(error.range->begin, text.size());
  std::size_t begin = end;
  // Letters count too, so that a literal with a base prefix such as 0xFF is taken whole; a space,
  // `=`, comma or bracket ends the walk.
  auto in_number = [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '+' ||
           c == '-';
  };
  while (begin > 0 && in_number(text[begin - 1])) --begin;
  // The message shows the number without its underscores, while the range still spans them as
  // written: 9_223_372_036_854_775_808 is told as 9223372036854775808.
  std::string literal;
  for (char c : text.substr(begin, end - begin)) {
    if (c != '_') literal += c;
  }
  // With no digits or letters before the position, the parser's own message and range stay.
  if (literal.empty()) return;
  error.message = fmt::format("invalid value: integer `{}`, expected i64", literal);
  error.range = toml::Range{begin, end};
}

// Rewording comes first because the message, the position and the displayed form are all taken
// from the error afterwards. `text` must be the very text that was parsed, since ranges are
// offsets into it. Without a range, line and column keep their defaults.
BookFileError error_of(toml::ReadError error, std::string_view text) {
  reword_integer_overflow(error, text);
  toml::finish_error(error, text);
  BookFileError out;
  out.message = error.message;
  if (error.range) {
    toml::Position at = toml::position_of(text, error.range->begin);
    out.line = at.line;
    out.column = at.column;
  }
  out.shown = toml::display(error);
  return out;
}

}  // namespace

// Written by hand because the values in `extra` are compared with same_toml_value.
bool LinkedConfig::operator==(const LinkedConfig& other) const {
  if (path != other.path || title != other.title || order != other.order || section != other.section ||
      summary != other.summary || extra.size() != other.extra.size()) {
    return false;
  }
  // The sizes were found equal above, so checking one iterator for the end is enough for both.
  // Walking in step relies on both maps giving equal keys in the same order.
  for (auto mine = extra.begin(), theirs = other.extra.begin(); mine != extra.end(); ++mine, ++theirs) {
    if (mine->first != theirs->first || !same_toml_value(mine->second, theirs->second)) return false;
  }
  return true;
}

const Struct& describe(Tag<LinkedConfig>) {
  // Built in a lambda because `object_only` is set after structure() returns, while `s` itself is
  // const.
  static const Struct s = [] {
    Struct entry = structure("LinkedConfig", {
                                                 field<&LinkedConfig::path>("path"),
                                                 field<&LinkedConfig::title>("title"),
                                                 field<&LinkedConfig::order>("order"),
                                                 field<&LinkedConfig::section>("section"),
                                                 field<&LinkedConfig::summary>("summary"),
                                             });
    // No array form: an array where an entry stands is a type error. Unknown keys are
    // not refused; parse_book_config keeps them in `extra`.
    entry.object_only = true;
    return entry;
  }();
  return s;
}

const Struct& describe(Tag<PropertyConfig>) {
  static const Struct s = structure("PropertyConfig",
                                    {
                                        field<&PropertyConfig::name>("name"),
                                        field<&PropertyConfig::type>("type", defaulted),
                                        field<&PropertyConfig::options>("options", defaulted),
                                        field<&PropertyConfig::file_into>("file_into", defaulted),
                                    },
                                    {.refuse_unknown = true});
  return s;
}

const Struct& describe(Tag<ResourceConfig>) {
  // The array form holds the first four values; only `edit` may be left out.
  static const Struct s = structure("ResourceConfig",
                                    {
                                        field<&ResourceConfig::title>("title", array_required),
                                        field<&ResourceConfig::path>("path", array_required),
                                        field<&ResourceConfig::url>("url", array_required),
                                        field<&ResourceConfig::note>("note", array_required),
                                        field<&ResourceConfig::edit>("edit", defaulted),
                                    },
                                    {.refuse_unknown = true});
  return s;
}

// An unknown key at the top level is refused, unlike one inside a `pages` entry, which ends up in
// that entry's `extra`.
const Struct& describe(Tag<BookConfig>) {
  using B = BookConfig;
  static const Struct s = structure("BookConfig",
                                    {
                                        field<&B::title>("title"),
                                        field<&B::home>("home"),
                                        field<&B::glossary>("glossary"),
                                        field<&B::order>("order", defaulted),
                                        field<&B::plugins>("plugins", defaulted),
                                        field<&B::sections>("sections", defaulted),
                                        field<&B::ignore>("ignore", defaulted),
                                        field<&B::resources>("resources", defaulted),
                                        field<&B::pages>("pages", defaulted),
                                        field<&B::properties>("properties", defaulted),
                                        field<&B::figma>("figma", defaulted),
                                        field<&B::repo>("repo"),
                                        field<&B::page_list>("page_list", defaulted),
                                    },
                                    {.refuse_unknown = true});
  return s;
}

// Syntax errors from the parser and type errors from the record reading both go through error_of,
// so callers get one error form for either stage.
std::expected<BookConfig, BookFileError> parse_book_config(std::string_view text) {
  auto document = toml::parse(text);
  if (!document) return std::unexpected(error_of(std::move(document.error()), text));
  auto config = toml::read_record<BookConfig>(*document);
  if (!config) return std::unexpected(error_of(std::move(config.error()), text));
  // Has to follow read_record, which creates the pages that the extra keys are attached to.
  keep_extra_keys(*document, *config);
  return std::move(*config);
}

ZENIP_RECORD_MEMBERS_MADE_HERE(BookConfig);
// Compares member by member, so pages go through LinkedConfig's own comparison and a difference in
// an extra key alone makes two configs unequal.
bool BookConfig::operator==(const BookConfig&) const = default;

}  // namespace zenip::book
