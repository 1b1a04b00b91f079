/*
 * Compares pages and folders by paths of sort keys, one key per level, and arranges a list of
 * pages as a tree. Names are cut into chunks of text and number, so that digits compare by value;
 * folder keys add the order and position found in the section configs. The tree step does not
 * sort: siblings keep the order they come in, so a caller sorts first. Parents come from a given
 * map or else from numbered names.
 */
#include "book/page_order.hpp"

#include <algorithm>
#include <functional>
#include <optional>
#include <unordered_set>

#include "core/text.hpp"
#include "render/page_paths.hpp"

namespace zenip::book {

namespace {

bool is_order_digit(char c) { return c >= '0' && c <= '9'; }
bool is_order_alnum(char c) { return is_order_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// A run of ASCII digits as an unsigned 64-bit number; none when it does not fit.
std::optional<std::uint64_t> digit_run_value(std::string_view digits) {
  std::uint64_t value = 0;
  for (char c : digits) {
    auto digit = static_cast<std::uint64_t>(c - '0');
    // Tested before multiplying, since unsigned arithmetic wraps silently: after
    // 1844674407370955161 a digit 5 just fits, while a 6 gives none.
    if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

// The first field that differs decides, so an order counts only between keys of equal class,
// listed and section rank, and the name only when the orders are equal too.
int compare_sort_keys(const PageSortKey& a, const PageSortKey& b) {
  if (a.class_rank != b.class_rank) return a.class_rank < b.class_rank ? -1 : 1;
  if (a.listed != b.listed) return a.listed < b.listed ? -1 : 1;
  if (a.section_rank != b.section_rank) return a.section_rank < b.section_rank ? -1 : 1;
  if (a.order != b.order) return a.order < b.order ? -1 : 1;
  return compare_name_chunks(a.name, b.name);
}

// The part of a page id before its last "/" and the name after it.
std::pair<std::optional<std::string_view>, std::string_view> split_page_id(std::string_view id) {
  auto slash = id.rfind('/');
  // No folder is kept apart from an empty one, so names without a slash match only each other.
  if (slash == std::string_view::npos) return {std::nullopt, id};
  return {id.substr(0, slash), id.substr(slash + 1)};
}

std::string_view leading_digits(std::string_view name) {
  std::size_t n = 0;
  while (n < name.size() && is_order_digit(name[n])) ++n;
  return name.substr(0, n);
}

// The number a name like "3a-details" files itself under: digits, one lower-case
// letter, then nothing or no letter or digit.
std::optional<std::uint64_t> numbered_child_number(std::string_view name) {
  auto digits = leading_digits(name);
  if (digits.empty() || digits.size() >= name.size()) return std::nullopt;
  char letter = name[digits.size()];
  if (letter < 'a' || letter > 'z') return std::nullopt;
  // "3a" and "3a-details" pass with 3; "3ab" and "3a1" do not.
  if (digits.size() + 1 < name.size() && is_order_alnum(name[digits.size() + 1])) return std::nullopt;
  return digit_run_value(digits);
}

// Whether a name is a numbered page "3-intro" or "03": digits, then nothing or no
// letter or digit; gives its number.
std::optional<std::uint64_t> numbered_page_number(std::string_view name) {
  auto digits = leading_digits(name);
  if (digits.empty()) return std::nullopt;
  // "3a" fails here, so no name is both a numbered page and a numbered child.
  if (digits.size() < name.size() && is_order_alnum(name[digits.size()])) return std::nullopt;
  return digit_run_value(digits);
}

// A page of a list of pages or of pointers to them.
const Page& page_in(const Page& page) { return page; }
const Page& page_in(const Page* page) { return *page; }
Page& page_to_change(Page& page) { return page; }
Page& page_to_change(Page* page) { return *page; }

template <class Item>
std::optional<std::string> numbered_parent_candidate(const std::vector<Item>& pages, const Page& page) {
  auto [folder, name] = split_page_id(page.id);
  auto number = numbered_child_number(name);
  if (!number) return std::nullopt;
  for (const auto& item : pages) {
    const Page& other = page_in(item);
    if (other.id == page.id) continue;
    auto [other_folder, other_name] = split_page_id(other.id);
    if (other_folder != folder) continue;
    // Compared by value, so "3a-details" finds "03-intro" in its folder. The first match in list
    // order wins.
    if (numbered_page_number(other_name) == number) return other.id;
  }
  return std::nullopt;
}

}  // namespace

// A chunk is at most one character and the digit run after it: "a12b" gives ("a", 12) and ("b",
// 0). Leading digits get an empty text, and an empty name gives the one chunk ("", 0).
std::vector<NameChunk> name_chunks(std::string_view text) {
  std::vector<NameChunk> chunks;
  std::string pending;
  std::size_t run_start = 0;
  std::size_t run_length = 0;
  auto run_value = [&] { return digit_run_value(text.substr(run_start, run_length)).value_or(0); };
  std::size_t i = 0;
  while (i < text.size()) {
    if (is_order_digit(text[i])) {
      if (run_length == 0) run_start = i;
      ++run_length;
      ++i;
      continue;
    }
    char32_t code = 0;
    std::size_t length = text::utf8_char(text.substr(i), code);
    if (run_length > 0) {
      chunks.push_back({std::move(pending), run_value()});
      run_length = 0;
    } else if (!pending.empty()) {
      chunks.push_back({std::move(pending), 0});
    }
    pending.assign(text.substr(i, length));
    i += length;
  }
  chunks.push_back({std::move(pending), run_length > 0 ? run_value() : 0});
  return chunks;
}

// "page2" comes before "page10": the chunks agree up to the text "e", then 2 is less than 10.
// Different names can compare equal, as "a1" and "a01" do, so 0 does not mean the same name.
int compare_name_chunks(const std::vector<NameChunk>& a, const std::vector<NameChunk>& b) {
  std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    if (int c = a[i].text.compare(b[i].text); c != 0) return c < 0 ? -1 : 1;
    if (a[i].number != b[i].number) return a[i].number < b[i].number ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

int compare_order_key_paths(const SortableEntry& a, const SortableEntry& b) {
  std::size_t n = std::min(a.keys.size(), b.keys.size());
  for (std::size_t i = 0; i < n; ++i) {
    if (int c = compare_sort_keys(a.keys[i], b.keys[i]); c != 0) return c;
  }
  // When the shared levels tie, the shorter path comes first, so a folder stands before what lies
  // deeper under it. The text decides only between paths of equal length.
  if (a.keys.size() != b.keys.size()) return a.keys.size() < b.keys.size() ? -1 : 1;
  return compare_name_chunks(name_chunks(a.text), name_chunks(b.text));
}

OrderKeyPath folder_level_keys(std::string_view folder, const std::vector<SectionConfig>& sections) {
  OrderKeyPath keys;
  if (folder.empty()) return keys;
  std::size_t start = 0;
  for (std::size_t level = 0;; ++level) {
    auto slash = folder.find('/', start);
    std::string_view name = folder.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    // Sections are looked up by the whole path down to this level: "guide/setup" asks for "guide",
    // then "guide/setup". At the last level slash is npos and the prefix is the entire folder.
    std::string_view prefix = folder.substr(0, slash);
    auto entry = std::find_if(sections.begin(), sections.end(), [&](const SectionConfig& s) { return s.id == prefix; });
    PageSortKey key;
    key.name = name_chunks(name);
    // Below the top level the class is the same with or without an order; only a top folder
    // without one gets a class of its own.
    if (level > 0) {
      key.class_rank = class_other;
      if (entry != sections.end() && entry->order) key.order = *entry->order;
    } else if (entry != sections.end() && entry->order) {
      key.class_rank = class_other;
      key.order = *entry->order;
    } else {
      key.class_rank = class_unordered_folder;
      // Folders in the configs thus keep the configs' order, and the others come after them, told
      // apart by name.
      key.section_rank = static_cast<std::uint64_t>(entry - sections.begin());  // the count when there is none
    }
    keys.push_back(std::move(key));
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return keys;
}

SortableEntry folder_entry_key(const std::vector<SectionConfig>& sections, std::string_view folder) {
  return {folder_level_keys(folder, sections), std::string(folder)};
}

std::vector<SortableEntry> sort_folder_entries(const std::vector<std::string>& folders,
                                               const std::vector<SectionConfig>& sections) {
  std::vector<SortableEntry> entries;
  entries.reserve(folders.size());
  for (const auto& folder : folders) entries.push_back(folder_entry_key(sections, folder));
  // Stable, so folders that compare equal stay in the order given.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const SortableEntry& a, const SortableEntry& b) { return compare_order_key_paths(a, b) < 0; });
  return entries;
}

bool natural_page_id_less(const std::filesystem::path& a, const std::filesystem::path& b,
                          const std::filesystem::path& book_folder) {
  return compare_name_chunks(name_chunks(render::page_path_of_file(a, book_folder)),
                             name_chunks(render::page_path_of_file(b, book_folder))) < 0;
}

namespace {

// order_pages_as_tree for pages or for pointers to them, which alone are moved.
template <class Item>
std::vector<Item> order_as_tree(std::vector<Item> pages, const std::unordered_map<std::string, std::string>& parents) {
  auto page_at = [&](std::size_t i) -> const Page& { return page_in(pages[i]); };
  const std::size_t count = pages.size();
  // The keys view the ids inside `pages`, so no page may be moved or changed before the last loop.
  // For a repeated id, emplace keeps the first index.
  std::unordered_map<std::string_view, std::size_t> first_of;
  for (std::size_t i = 0; i < count; ++i) first_of.emplace(page_at(i).id, i);

  // Parent entries by page id; a later page of the same id replaces an earlier one.
  std::unordered_map<std::string, std::string> entries;
  for (const auto& item : pages) {
    const Page& page = page_in(item);
    std::optional<std::string> candidate;
    auto named = parents.find(page.id);
    // A named parent counts only when such a page exists; otherwise the numbered name decides. One
    // that exists but is the page itself or in another section is dropped below, with no second
    // try by number.
    if (named != parents.end() && first_of.contains(named->second)) {
      candidate = named->second;
    } else {
      candidate = numbered_parent_candidate(pages, page);
    }
    if (!candidate || *candidate == page.id) continue;
    if (page_at(first_of.at(*candidate)).section != page.section) continue;
    entries[page.id] = *candidate;
  }

  std::vector<std::optional<std::string>> parent_of(count);
  for (std::size_t i = 0; i < count; ++i) {
    auto own = entries.find(page_at(i).id);
    if (own == entries.end()) continue;
    std::string_view current = own->second;
    // Follows the parents upwards and accepts the entry only when the chain ends at a page without
    // one. The step limit stops a chain that enters a loop further up: with a under b, b under a
    // and c under a, c visits a, b, a, b and runs out of steps. All three then get no parent and
    // stand at the top level, so a loop loses no page.
    for (std::size_t step = 0; step <= count; ++step) {
      if (current == page_at(i).id) break;
      auto next = entries.find(std::string(current));
      if (next == entries.end()) {
        parent_of[i] = own->second;
        break;
      }
      current = next->second;
    }
  }

  // The keys view the strings in parent_of, which are moved out only in the last loop, after the
  // final lookup here. Filling by rising index keeps siblings in their given order.
  std::unordered_map<std::string_view, std::vector<std::size_t>> children;
  for (std::size_t i = 0; i < count; ++i) {
    if (parent_of[i]) children[*parent_of[i]].push_back(i);
  }
  // The order is found first and the pages moved into it after: the views above read
  // the pages' ids, and each page is taken once.
  std::vector<std::size_t> order;
  order.reserve(count);
  std::unordered_set<std::string_view> placed;
  std::function<void(std::size_t)> append_page_subtree = [&](std::size_t index) {
    std::string_view id = page_at(index).id;
    // A repeated id stops here, so the result holds one page per id, the first.
    if (!placed.insert(id).second) return;
    // The page goes in before its children, which keeps each subtree together right behind its
    // parent.
    order.push_back(first_of.at(id));
    if (auto kids = children.find(id); kids != children.end()) {
      for (std::size_t child : kids->second) append_page_subtree(child);
    }
  };
  for (std::size_t i = 0; i < count; ++i) {
    if (!parent_of[i]) append_page_subtree(i);
  }
  for (std::size_t i = 0; i < count; ++i) {
    if (placed.insert(page_at(i).id).second) order.push_back(i);
  }
  std::vector<Item> out;
  out.reserve(order.size());
  for (std::size_t i : order) {
    out.push_back(std::move(pages[i]));
    // Replaces the parent a page came with, also by none for a top-level page. With pointers this
    // changes the caller's own pages.
    page_to_change(out.back()).parent = std::move(parent_of[i]);
  }
  return out;
}

}  // namespace

std::vector<Page> order_pages_as_tree(std::vector<Page> pages,
                                      const std::unordered_map<std::string, std::string>& parents) {
  return order_as_tree(std::move(pages), parents);
}

std::vector<Page*> order_pages_as_tree(std::vector<Page*> pages,
                                       const std::unordered_map<std::string, std::string>& parents) {
  return order_as_tree(std::move(pages), parents);
}

// Digits too large for 64 bits count as no number, so such a name gives false.
bool has_numbered_name(std::string_view page_id) {
  auto name = split_page_id(page_id).second;
  return numbered_page_number(name).has_value() || numbered_child_number(name).has_value();
}

bool page_position_less(const std::unordered_map<std::string, std::size_t>& positions, std::string_view a,
                        std::string_view b) {
  auto position = [&](std::string_view id) {
    auto it = positions.find(std::string(id));
    // An id without a position sorts last, and two such ids are equal, so neither is less than the
    // other.
    return it == positions.end() ? std::numeric_limits<std::size_t>::max() : it->second;
  };
  return position(a) < position(b);
}

}  // namespace zenip::book
