#pragma once
// The pages below a page in a book's page tree. Archiving, restoring, deleting and
// describing a page act on it together with them.
#include <string_view>
#include <vector>

#include "book/book.hpp"

namespace zenip::server::pages {

// Copies of the pages below `key` in `pages` (the book's pages or its archived ones),
// depth first: each page followed by its own sub pages, siblings in list order. A
// `parent` cycle ends: every page comes at most once, and never the page `key` itself.
std::vector<book::Page> collect_sub_pages(const model::PageList& pages, std::string_view key);
std::vector<book::Page> collect_sub_pages(const std::vector<book::Page>& pages, std::string_view key);

// The first page of the list whose key is `key`, byte for byte; nullptr otherwise.
const book::Page* find_page_by_key(const model::PageList& pages, std::string_view key);
const book::Page* find_page_by_key(const std::vector<book::Page>& pages, std::string_view key);

}  // namespace zenip::server::pages
