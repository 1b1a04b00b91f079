#pragma once
// The pages a view block shows: selected by its `from`, kept by its conditions, made
// into rows and ordered by its sort. And the grouped summary of a rendered view block
// (`view_rows`) that agents read and that references into a view are checked against;
// it works on the data stored in the block, never on the book.
#include <compare>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.hpp"
#include "model/pages/book_outline.hpp"
#include "model/shared/page_property.hpp"
#include "model/documents/view.hpp"

namespace zenip::render {

// The pages `from` takes, in its order, before any condition. `holding` is the page
// that holds the block; `pages` are the book's pages in book order.
std::vector<const model::PageEntry*> select_view_pages(const model::ViewSpec& spec,
                                                       const model::PageList& pages,
                                                       const std::filesystem::path& root,
                                                       const model::PageEntry& holding);

// Whether a page with these properties satisfies the condition.
bool view_condition_holds(const model::ViewFilter& condition, std::span<const model::PropertyEntry> properties);

// Two values compared as numbers when both read as decimal numbers (NaN counting as
// equal), else by their lower-case forms, byte by byte.
std::weak_ordering compare_view_values(std::string_view a, std::string_view b);

// Selection, conditions, rows and ordering. Never fails.
std::vector<model::ViewRow> build_view_rows(const model::ViewSpec& spec, const model::PageList& pages,
                                            std::span<const model::PropertyDeclaration> catalogue,
                                            const std::filesystem::path& root, const model::PageEntry& holding);

// The grouped summary of a view block from the `data` stored in it (`view`, `rows`,
// `properties`): columns of a board, groups of a list, or the flat pages.
json::value view_rows(std::string_view block_key, const json::value& data);

// One page of that summary, from one stored row.
json::object view_page_entry(const json::value& row);

}  // namespace zenip::render
