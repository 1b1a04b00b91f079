#pragma once
// The book file: zenip.toml at the root of a book folder, which gives the book its
// title, home and glossary pages, the order of its pages, its plugins, the titles and
// places of its folders, what the folder walk leaves out, its resources, its property
// definitions, its Figma settings, its repository and the page list's progress ring.
//
// The file is read strictly, with the record framework's TOML source and the same
// descriptors as every other record: keys are matched exactly, unknown keys are refused
// (an entry of `[[pages]]` alone keeps them), a date-time is refused everywhere but in
// such an entry, and the first error ends the reading with its line and column. Any
// error makes the whole file count as absent; no part of a file that fails is used.
//
// The file is read and never written from these records: the server changes it by
// editing its text in place, so that everything it does not touch stays as written.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/toml.hpp"
#include "core/record.hpp"
#include "model/shared/page_property.hpp"

namespace zenip::book {

// The file name of the book file in a book folder.
inline constexpr std::string_view book_file_name = "zenip.toml";

// One `[[sections]]` entry: the title and place of a folder of the book.
struct SectionConfig {
  std::string id;                    // the folder inside the book, names joined by "/"
  std::optional<std::string> title;  // none: made from the folder's name
  std::optional<std::int64_t> order;
  bool operator==(const SectionConfig&) const = default;
};
const record::Struct& describe(record::Tag<SectionConfig>);

// The `page_list` table.
struct PageListConfig {
  std::optional<bool> progress;  // none: the human's setting decides
  bool operator==(const PageListConfig&) const = default;
};
const record::Struct& describe(record::Tag<PageListConfig>);

// The `figma` table.
struct BookSettings {
  std::optional<std::string> file;
  std::map<std::string, std::string> modes;  // collection name to mode name
  bool operator==(const BookSettings&) const = default;
};
const record::Struct& describe(record::Tag<BookSettings>);

// One `[[pages]]` entry: the older form of a linked page. Never given as an array.
struct LinkedConfig {
  std::string path;
  std::optional<std::string> title;
  std::optional<std::int64_t> order;
  std::optional<std::string> section;
  std::optional<std::string> summary;
  // Every other key with its TOML value as written (a date-time stays one).
  std::map<std::string, toml::Value> extra;
  bool operator==(const LinkedConfig& other) const;
};
const record::Struct& describe(record::Tag<LinkedConfig>);

// One `[[properties]]` entry.
struct PropertyConfig {
  std::string name;
  model::PropertyKind type = model::PropertyKind::text;
  std::vector<std::string> options;                // offered first, in this order
  std::map<std::string, std::string> file_into;    // a value of the property to a folder of the book
  bool operator==(const PropertyConfig&) const = default;
};
const record::Struct& describe(record::Tag<PropertyConfig>);

// One `[[resources]]` entry. The loader refuses one without exactly one of path and url.
struct ResourceConfig {
  std::optional<std::string> title;
  std::optional<std::string> path;  // relative to the book folder, or absolute
  std::optional<std::string> url;
  std::optional<std::string> note;
  bool edit = false;
  bool operator==(const ResourceConfig&) const = default;
};
const record::Struct& describe(record::Tag<ResourceConfig>);

// The whole book file; the default is what a book without a readable file gets.
struct BookConfig {
  ZENIP_RECORD_MEMBERS(BookConfig);
  std::optional<std::string> title;
  std::optional<std::string> home;
  std::optional<std::string> glossary;
  std::vector<std::string> order;
  std::vector<std::string> plugins;
  std::vector<SectionConfig> sections;
  std::vector<std::string> ignore;
  std::vector<ResourceConfig> resources;
  std::vector<LinkedConfig> pages;
  std::vector<PropertyConfig> properties;
  BookSettings figma;
  std::optional<std::string> repo;
  PageListConfig page_list;
  bool operator==(const BookConfig&) const;
};
const record::Struct& describe(record::Tag<BookConfig>);

// Why a book file does not read: the problem and where it lies.
struct BookFileError {
  std::string message;      // "unknown field `Title`, expected one of ...", or the TOML parser's
  std::size_t line = 0;     // 1-based; 0 when the place is unknown
  std::size_t column = 0;   // 1-based, in characters
  std::string shown;        // the error as a person sees it: place, the line marked, the message
  bool operator==(const BookFileError&) const = default;
};

// Reads the text of a book file. Touches no file; the first error ends the reading.
std::expected<BookConfig, BookFileError> parse_book_config(std::string_view text);

}  // namespace zenip::book
