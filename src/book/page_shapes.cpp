/*
 * Look-ups over a book's pages that compare 64-bit hashes first and let the page record decide on
 * a match, so a collision costs one extra read and no wrong result. They take index i of the
 * shapes and index i of the pages to be the same page.
 */
#include "book/page_shapes.hpp"

#include <algorithm>
#include <functional>

#include "render/page_paths.hpp"

namespace zenip::book {

// Setting the lowest bit keeps the result off 0 and makes neighbours share a value: 6 and 7 both
// give 7. `std::hash` promises equal results only within one run of the program, so a hash must
// not be stored for a later one.
std::uint64_t shape_hash(std::string_view text) { return std::hash<std::string_view>{}(text) | 1u; }

std::uint64_t shape_hash_or_none(const std::optional<std::string>& text) {
  return text ? shape_hash(std::string_view(*text)) : 0;
}

PageShape shape_of(const Page& page) {
  return {shape_hash(page.id), shape_hash_or_none(page.parent), shape_hash_or_none(page.section)};
}

std::vector<PageShape> shapes_of(const model::PageList& pages) {
  std::vector<PageShape> shapes;
  shapes.reserve(pages.size());
  for (const auto& page : pages) shapes.push_back(shape_of(page));
  return shapes;
}

// Only the counts are compared. Code that reorders pages or changes an id, parent or section must
// rebuild the shapes as well, or look-ups miss pages that are there.
bool has_shapes(const Book& book) { return book.page_shapes.size() == book.outline.pages.size(); }

const Page* page_by_key(const Book& book, std::string_view key) {
  const auto& pages = book.outline.pages;
  if (!has_shapes(book)) {
    for (const auto& page : pages) {
      if (page.id == key) return &page;
    }
    return nullptr;
  }
  const auto hash = shape_hash(key);
  const auto& shapes = book.page_shapes;
  for (std::size_t i = 0; i < shapes.size(); ++i) {
    if (shapes[i].id == hash && pages[i].id == key) return &pages[i];
  }
  return nullptr;
}

std::optional<std::size_t> page_index_by_file(const Book& book, const std::filesystem::path& file) {
  const auto& pages = book.outline.pages;
  // Paths are compared as written, without normalising: `a/./b.md` and `a/b.md` count as different
  // files.
  auto is_file = [&](std::size_t i) { return pages[i].path.native() == file.native(); };
  if (has_shapes(book)) {
    // A page read from a file has the key its path gives; a look at every record is
    // left for a page whose key came otherwise.
    const auto hash = shape_hash(render::page_path_of_file(file, book.dir));
    const auto& shapes = book.page_shapes;
    for (std::size_t i = 0; i < shapes.size(); ++i) {
      if (shapes[i].id == hash && is_file(i)) return i;
    }
  }
  std::size_t i = 0;
  for (auto at = pages.begin(); at != pages.end(); ++at, ++i) {
    if (at->path.native() == file.native()) return i;
  }
  return std::nullopt;
}

bool has_sub_pages(const Book& book, std::string_view key) {
  const auto& pages = book.outline.pages;
  // A page that names itself is no sub page of its own.
  auto is_sub_page = [&](const Page& page) { return page.parent && *page.parent == key && page.id != key; };
  if (!has_shapes(book)) return std::any_of(pages.begin(), pages.end(), is_sub_page);
  const auto hash = shape_hash(key);
  const auto& shapes = book.page_shapes;
  for (std::size_t i = 0; i < shapes.size(); ++i) {
    // `hash` is never 0, so a page without a parent is passed over without its record being read.
    if (shapes[i].parent == hash && is_sub_page(pages[i])) return true;
  }
  return false;
}

std::vector<std::size_t> top_level_indexes(const model::PageList& pages, const std::vector<PageShape>& shapes) {
  std::vector<std::size_t> tops;
  if (shapes.size() == pages.size()) {
    for (std::size_t i = 0; i < shapes.size(); ++i) {
      // No present text hashes to 0, so this one test needs no record to confirm it.
      if (shapes[i].parent == 0) tops.push_back(i);
    }
    return tops;
  }
  std::size_t i = 0;
  for (auto at = pages.begin(); at != pages.end(); ++at, ++i) {
    if (!at->parent) tops.push_back(i);
  }
  return tops;
}

}  // namespace zenip::book
