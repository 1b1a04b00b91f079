#pragma once
// What the state tells the document file watcher: which folders to watch for the open
// documents, one path per open document to check again after changes may have been
// missed, whether a changed file belongs to a book, and the reload of the documents a
// changed file belongs to (one `document_changed` each). Closed documents are never
// watched or reloaded. Nothing here fails: a file-system error means "not there".
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace zenip::server {

class ServerState;

struct WatchedPath {
  std::filesystem::path path;
  bool recursive = false;
  bool operator==(const WatchedPath&) const = default;
  auto operator<=>(const WatchedPath&) const = default;
};

// The folders of the open documents: a book folder with its subtree (and the folders
// of the files it shows from outside it, and what it reads through links to outside
// it, as last loaded), else the document's parent folder alone.
std::vector<WatchedPath> watched_paths(ServerState& state);
// The resource files the open books name outside their own folders, book by book.
std::vector<std::filesystem::path> outside_resource_files(ServerState& state);
// One path per open document: a book folder's zenip.toml, else the document's path.
std::vector<std::filesystem::path> document_watch_list(ServerState& state);
// Whether a changed path counts for the book at `book_path`: files the book shows
// from outside, or a path below its folder with no hidden component (.git never
// counts); a one-file book holds its own file and what is not another markdown file.
bool book_contains_path(const std::filesystem::path& book_path, const std::filesystem::path& changed);
// book_contains_path, or one of the files the book (from the cache) shows from
// outside its folder: linked pages' files, plugin manifests, resources.
bool book_holds_changed_file(ServerState& state, const std::filesystem::path& book_path,
                             const std::filesystem::path& changed);
// The changed path as documents keep paths: absolute and canonical when possible.
std::filesystem::path normalize_changed_path(const std::filesystem::path& changed);
// Marks every open document the path belongs to as changed, in one commit; their ids.
std::vector<std::string> reload_changed_documents(ServerState& state, const std::filesystem::path& changed);
// The same for a whole batch of changed paths: each document is reloaded once however
// many of its files changed (a checkout of a thousand files is one reload per book).
std::vector<std::string> reload_changed_documents(ServerState& state,
                                                  const std::vector<std::filesystem::path>& changed);

// Whether any watch of any session names the document (its id, byte for byte); the
// watch timers check the watches again after such a document changed.
bool document_has_watch(ServerState& state, std::string_view document_id);

}  // namespace zenip::server
