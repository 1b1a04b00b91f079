#pragma once
// Finding pages of a loaded book without reading every page's record. A book keeps,
// beside its pages, a few hashed bytes of each (Book::page_shapes): its key, its
// parent's and its folder's. A look-up scans those and reads only the records whose
// hashes match, to tell a match from a collision: the records lie apart in memory, one
// allocation each, so a pass over 10,000 of them costs many times a pass over their
// shapes.
//
// A book whose shapes do not stand beside its pages (one made by hand) is searched
// record by record, with the same results.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "book/book.hpp"

namespace zenip::book {

// The hash a shape keeps of a present text; never 0, which stands for none.
std::uint64_t shape_hash(std::string_view text);
std::uint64_t shape_hash_or_none(const std::optional<std::string>& text);
PageShape shape_of(const Page& page);
std::vector<PageShape> shapes_of(const model::PageList& pages);

// Whether `book.page_shapes` stands beside its pages.
bool has_shapes(const Book& book);

// The first page of key `key`; none when the book has none.
const Page* page_by_key(const Book& book, std::string_view key);

// The index of the page read from `file`, none when no page is.
std::optional<std::size_t> page_index_by_file(const Book& book, const std::filesystem::path& file);

// Whether a page other than itself names the page of key `key` as its parent.
bool has_sub_pages(const Book& book, std::string_view key);

// The indexes of the pages without a parent, in order: from `shapes` when they stand
// beside `pages`, else from the records.
std::vector<std::size_t> top_level_indexes(const model::PageList& pages, const std::vector<PageShape>& shapes);

}  // namespace zenip::book
