#pragma once
// The resources of a book: files that belong to the work but are no pages (a PDF, a
// screenshot, a log) and links to places outside, listed by the book file's
// `[[resources]]` entries. The loader turns the entries into the outline's resource
// list. A private environment file ("*.private.env.json", the HTTP request runner's
// secrets) is listed as the file it is, with its size, but never as a text resource:
// nothing shows, serves or writes its bytes.
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "book/book_file.hpp"
#include "model/pages/book_outline.hpp"

namespace zenip::book {

// One resource per usable entry, `index` its entry's position. Problems are warnings
// (no line) appended to `warnings`; never fails.
std::vector<model::ResourceEntry> read_resources(const std::filesystem::path& root,
                                                 std::span<const ResourceConfig> entries,
                                                 std::vector<model::Diagnostic>& warnings);

// The existing regular file a resource path names: joined onto `root` (an absolute path
// stands for itself), "." and ".." resolved, then every link followed. None for a
// missing or unreadable path and a folder. The path may lie outside the book folder.
std::optional<std::filesystem::path> find_resource_file(const std::filesystem::path& root, std::string_view path);

// The same file when its bytes may be read for the pages: none also for a private
// environment file ("*.private.env.json", which holds secrets) by its written or its
// real name.
std::optional<std::filesystem::path> resolve_resource_file(const std::filesystem::path& root, std::string_view path);

// Whether the resource may be shown and edited as text: a text extension, and not a
// private environment file.
bool is_text_resource(std::string_view path);

// The version stamp of a resource's text: the first 8 bytes of its SHA-256 digest as
// 16 lower-case hexadecimal digits.
std::string text_version(std::string_view bytes);

// The host of a link, lower-cased, without leading "www.".
std::string resource_host(std::string_view url);

// "pdf", "image", ... "text" or "file", by the path's extension.
std::string resource_file_kind(std::string_view path);

}  // namespace zenip::book
