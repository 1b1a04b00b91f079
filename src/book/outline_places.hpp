#pragma once
// Where a page comes into (or leaves) a loaded book's order without ordering every page
// again: its place among the top-level pages of the tree, the page each folder's
// section then stands before, and the home page. Each answers exactly as
// the full order (page_order.hpp, book_folders.hpp) would, or says it cannot.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "book/book.hpp"
#include "book/page_order.hpp"
#include "model/pages/book_outline.hpp"
#include "render/page_id_set.hpp"

namespace zenip::book {

// The order key path of a page, as the book's order gives it.
using EntryOf = std::function<SortableEntry(const model::PageEntry&)>;

// The place in tree-ordered `pages` of a new top-level page with the key `entry`: in
// front of the first top-level page that sorts after it, else at the end. None when a
// top-level page sorts equal to it (the walk order would decide).
// `shapes`: the pages' shapes when they stand beside them (Book::page_shapes), else any.
std::optional<std::size_t> top_level_place(const model::PageList& pages, const std::vector<PageShape>& shapes,
                                           const EntryOf& entry_of, const SortableEntry& entry);

// Each section's `before` again: the first top-level page that does not sort before
// the folder. The search asks `entry_of` about a few pages only, and trusts each answer:
// a caller that cannot give a page's true key must not take the result.
void place_sections(std::vector<model::SectionEntry>& sections, const model::PageList& pages,
                    const std::vector<PageShape>& shapes, const EntryOf& entry_of,
                    const std::vector<SectionConfig>& section_configs);

// The home page: the book file's when it is a page, else the first page named as a
// home page, else the first page.
std::string home_page_of(const model::PageList& pages, const std::optional<std::string>& configured,
                         const std::filesystem::path& book_folder, const render::PageIdSet& page_ids);

}  // namespace zenip::book
