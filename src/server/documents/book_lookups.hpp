#pragma once
// One setting of a book's zenip.toml, read afresh without loading the book: its plugin
// folders, one resource entry, the properties that file pages into folders. A book
// location counts only when it is an existing folder that is not a link; any other
// location gives nothing. A missing or invalid book file gives the defaults. No lock.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "book/book_file.hpp"

namespace zenip::server {

// The plugin folders in the order of `plugins`: joined to the location, cleaned, and
// canonical when the file system can resolve them.
std::vector<std::filesystem::path> book_plugin_folders(const std::filesystem::path& location);

struct BookResourceEntry {
  book::ResourceConfig entry;
  std::filesystem::path file;  // the location joined with its path, cleaned
};
// The resource at that index; none when out of range or without a path.
std::optional<BookResourceEntry> book_resource_entry(const std::filesystem::path& location, std::uint64_t index);

// The file of every resource entry with a `path`, joined to the location and cleaned,
// in the book file's order.
std::vector<std::filesystem::path> book_resource_files(const std::filesystem::path& location);

// Every property whose `file_into` table is not empty, in the book file's order.
std::vector<std::pair<std::string, std::map<std::string, std::string>>> file_into_properties(
    const std::filesystem::path& location);

}  // namespace zenip::server
