#pragma once
// Filing pages by a property: a `[[properties]]` table of the book file may map values
// of its property to folders of the book (`file_into`), and pages with such a value
// are moved into that folder. The folders come from a file anyone may have written, so
// each is checked before a page is ever moved by it: a folder that leaves the book (an
// absolute path, a path through "..", or one that a symbolic link leads out of the
// book) is taken out of the table and told as a warning. Pages are never moved out of
// the book.
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "book/book_file.hpp"
#include "model/shared/diagram.hpp"

namespace zenip::book {

// Whether `folder`, a path from the book file relative to the book folder, stays inside
// the book, following the symbolic links that already exist on its way. The book folder
// itself counts as inside. Reads the disk; never fails (an unreadable path leaves).
bool folder_stays_in_book(const std::filesystem::path& book_folder, std::string_view folder);

// The property tables whose `file_into` is not empty, in the book file's order, each
// with its property's name, and only with the folders that stay in the book. Every
// folder taken out adds one warning (no line) to `diagnostics`; a table left without
// folders is left out.
std::vector<std::pair<std::string, PropertyConfig>> filing_properties(const BookConfig& config,
                                                                      const std::filesystem::path& book_folder,
                                                                      std::vector<model::Diagnostic>& diagnostics);

}  // namespace zenip::book
