#pragma once
// The one file on disk that a path written in a book's page names, or a refusal. Pages
// refer to pictures, attachments and other files relative to themselves; the server
// hands out and works on such a file only when it belongs to the book: it lies inside
// the book folder once links are resolved, or it is a file the book shows from outside
// (a linked page's file, or a file such a page refers to). The request runner's private
// environment files hold secrets and are never resolved. Pure lookups: no lock.
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace zenip::server {

class ServerState;

// The name, ASCII lower-cased, ends in ".private.env.json".
bool is_private_env_file(const std::filesystem::path& path);

struct BookFileBase {
  std::filesystem::path folder;    // the book folder, or the folder of a one-file book
  std::filesystem::path relative;  // the written path with each "@up" piece read as ".."
};
// None when the location is no folder and has no parent.
std::optional<BookFileBase> book_file_base(const std::filesystem::path& location, std::string_view written);

// The canonical file the written path names: inside the book folder (links resolved,
// whole path pieces compared), else one of `shown_outside` (compared as cleaned paths);
// none for folders, missing files, private environment files and anything else.
std::optional<std::filesystem::path> resolve_book_file(const std::filesystem::path& location, std::string_view written,
                                                       const std::vector<std::filesystem::path>& shown_outside);

// The files the book at `location` shows from outside its folder (from the book cache):
// each linked page's file and the local files that file refers to.
std::vector<std::filesystem::path> files_shown_outside(ServerState& state, const std::filesystem::path& location);

}  // namespace zenip::server
