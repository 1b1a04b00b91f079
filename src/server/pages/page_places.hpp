#pragma once
// The places of the page list: a folder of the book found by its id, and the items of
// one folder (or the top of the book) in the order the page list shows them. Page and
// folder moves take such a list, put their item in, and hand it to write_page_order.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "book/book.hpp"
#include "server/pages/page_order.hpp"

namespace zenip::server::pages {

using Folder = std::optional<std::string>;  // none: the top of the book

// The book's folder with that id, or none.
const model::SectionEntry* find_folder(const book::Book& book, std::string_view id);

// The siblings of a folder as the page list shows them: its pages without a parent in
// book order, each sub folder in front of the page it stands before, the rest last.
std::vector<OrderItem> folder_items(const book::Book& book, const Folder& folder);

}  // namespace zenip::server::pages
