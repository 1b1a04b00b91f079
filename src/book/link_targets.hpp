#pragma once
// The files a page's links lead to, as moving pages reads them (link_move.hpp): a loaded
// book has them for every page (Book::link_targets, read when first asked for), so that
// a move or rename reads and rewrites only the pages that link to what moved, and the
// facts of a page read only the pages that link to it.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "book/book.hpp"

namespace zenip::book {

// The normalized absolute paths the link rewriting of a move asks about in `text`, read
// from `folder`: sorted, each once.
std::vector<std::string> link_targets_of_text(std::string_view text, const std::filesystem::path& folder);

// The same targets as the book keeps them (Book::link_targets), the list's folder
// `folder`: what LinkTargetList of link_targets_of_text's paths and `folder` holds.
LinkTargetList kept_link_targets_of_text(std::string_view text, const std::filesystem::path& folder);

// Reads the link targets of every page of the book that were not read yet, on every
// core: a move asks for each page's in turn, and one by one each costs a file's read.
void read_every_page_link_targets(const Book& book);

// Whether the page at `index` of the book's pages has a link that leads to one of
// `places` or into it (places spelled as `std::filesystem::path::lexically_normal`
// gives them, with no "/" at the end); true when the book does not know the page's
// targets.
bool page_may_link_into(const Book& book, std::size_t index, const std::vector<std::string>& places);

}  // namespace zenip::book
