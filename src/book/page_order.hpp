#pragma once
// The order of a book's pages and folders. The page list shows a tree: the pages the
// book file's `order` lists first, then each folder's home page, then the other pages
// and sub-folders by their `order` numbers and their names in natural order (2 before
// 10, "Apple" before "apple"), the glossary last; a page that names a parent, or whose
// file name says it belongs under a numbered page (3a-details under 3-intro), sits
// under that page. Every sort here is stable.
#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "book/book_file.hpp"
#include "model/pages/book_outline.hpp"

namespace zenip::book {

using Page = model::PageEntry;

// One piece of a name for natural ordering: one character (empty for a number that
// opens the name) and the value of the run of ASCII digits after it (0 when none, or
// when the run does not fit 64 bits).
struct NameChunk {
  std::string text;
  std::uint64_t number = 0;
  bool operator==(const NameChunk&) const = default;
};

// "Chapter 10" gives C, h, a, p, t, e, r with 0, then " " with 10; "10a" gives "" with
// 10, then "a" with 0; the empty text gives one chunk "" with 0.
std::vector<NameChunk> name_chunks(std::string_view text);

// Chunk by chunk: text byte by byte (a prefix first), then number; a shorter list that
// is a prefix of the other first. Negative, zero or positive.
int compare_name_chunks(const std::vector<NameChunk>& a, const std::vector<NameChunk>& b);

inline constexpr std::uint64_t unlisted = std::numeric_limits<std::uint64_t>::max();
inline constexpr std::int64_t no_order = std::numeric_limits<std::int64_t>::max();

// The classes of a page's own key: listed in the book file's `order`, a folder's home
// page, another page, a glossary page. Folder levels use 2 and 3.
inline constexpr std::uint8_t class_listed = 0;
inline constexpr std::uint8_t class_home = 1;
inline constexpr std::uint8_t class_other = 2;
inline constexpr std::uint8_t class_unordered_folder = 3;
inline constexpr std::uint8_t class_glossary = 4;

// One level of an order key path. Keys compare by class, listed, section_rank (as
// unsigned numbers), order (signed), then name.
struct PageSortKey {
  std::uint8_t class_rank = class_other;  // the key's class
  std::uint64_t listed = unlisted;         // position in the book file's `order`
  std::uint64_t section_rank = 0;          // position among `[[sections]]` of a top folder
  std::int64_t order = no_order;           // front matter or `[[sections]]` order
  std::vector<NameChunk> name;
  bool operator==(const PageSortKey&) const = default;
};

// One key per level of a page id or folder path, outermost first.
using OrderKeyPath = std::vector<PageSortKey>;

// An order key path with the page id or folder path it orders.
struct SortableEntry {
  OrderKeyPath keys;
  std::string text;
};

// Level by level; a path that is a prefix of the other first; equal paths by the
// natural chunks of the two whole texts. Negative, zero or positive.
int compare_order_key_paths(const SortableEntry& a, const SortableEntry& b);

// One key per name of a folder path ("spec/engine"), from the `[[sections]]` entries.
OrderKeyPath folder_level_keys(std::string_view folder, const std::vector<SectionConfig>& sections);

// A folder's order key path (its own name the last level) and its path.
SortableEntry folder_entry_key(const std::vector<SectionConfig>& sections, std::string_view folder);

// The folders (slash paths) in order, sorted stably.
std::vector<SortableEntry> sort_folder_entries(const std::vector<std::string>& folders,
                                               const std::vector<SectionConfig>& sections);

// Whether the first file's page id comes before the second's by natural chunks.
bool natural_page_id_less(const std::filesystem::path& a, const std::filesystem::path& b,
                          const std::filesystem::path& book_folder);

// The pages (in sorted order) with their `parent` set from `parents` (page id to the
// parent it names) and from numbered names, in tree order: each top-level page followed
// by its children, depth first. A parent must be a page with the same `section`; every
// page of a cycle, or whose parents run into one, is a top-level page. Only the first
// page of each id is kept.
std::vector<Page> order_pages_as_tree(std::vector<Page> pages,
                                      const std::unordered_map<std::string, std::string>& parents);
// The same for pages held elsewhere, through pointers (each page's `parent` set): only
// the pointers move, so that the caller moves each page once, into its place.
std::vector<Page*> order_pages_as_tree(std::vector<Page*> pages,
                                       const std::unordered_map<std::string, std::string>& parents);

// Whether a page id's last name files pages under it or it under another by number
// ("3-intro", "03", "3a-details").
bool has_numbered_name(std::string_view page_id);

// Whether the first page id sorts before the second in `positions` (an id missing there
// counts as last).
bool page_position_less(const std::unordered_map<std::string, std::size_t>& positions, std::string_view a,
                        std::string_view b);

}  // namespace zenip::book
