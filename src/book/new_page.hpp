#pragma once
// What a new page of a book starts as and where it sorts: the first text of an
// untitled page, the `order` a page file carries, the next `order` at the top of a
// folder, and the `.gitkeep` files a folder no longer needs once it holds a page.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "book/book.hpp"

namespace zenip::book {

// The heading "# Untitled" and a line feed; with an order a front matter `order` (a
// bare integer), then with a parent name its `parent`.
std::string new_page_source(const std::optional<std::string>& parent, std::optional<std::int64_t> order);

// The integer `order` of a page file's front matter: the first key "order" (trimmed,
// any ASCII case) whose one text, trimmed, is a decimal signed 64-bit integer ("+4"
// counts). None for anything else, and when the file cannot be read as UTF-8.
std::optional<std::int64_t> front_matter_order(const std::filesystem::path& file);
// The same of a page's text.
std::optional<std::int64_t> front_matter_order_of_text(std::string_view text);
// The same of a text already known to be UTF-8 (as the loader reads page texts).
std::optional<std::int64_t> front_matter_order_of_utf8(std::string_view text);
// The same of the front matter's lines between its fences.
std::optional<std::int64_t> front_matter_order_of_lines(const std::vector<std::string_view>& content);

// The `order` of the file of page `index` of the book's outline: as its load read it
// when it did, else read from the file now.
std::optional<std::int64_t> page_file_order(const Book& book, std::size_t index);

// The integer `order` of the `[[sections]]` table of zenip.toml whose `id` is the
// folder id; none when the text does not parse or no such table has an integer order.
std::optional<std::int64_t> section_order_in_book_file(std::string_view book_file_text, std::string_view folder);

// The `order` for a new page at the top of a folder of the book (none: the top of the
// book): one more than the greatest integer order among the folder's pages without a
// parent and its sub folders; none when none of them has one.
std::optional<std::int64_t> next_order_in_folder(const Book& book, const std::optional<std::string>& folder);

// Removes the `.gitkeep` file (not a folder of that name) of the file's folder and of
// every folder above it, up to but not including the book root. Never fails.
void remove_gitkeep_files(const std::filesystem::path& root, const std::filesystem::path& file);

}  // namespace zenip::book
