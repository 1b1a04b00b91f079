#pragma once
// Filing a book's pages into the folders their properties name: the pages whose
// filing property places them in another folder are moved there, the links to and in
// them rewritten, and each move announced as `page_renamed`.
//
// The state lock is held only to copy documents and to commit; book loading, file
// tests and moves run outside it.
#include <cstddef>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace zenip::server {

class ServerState;
struct Store;
struct ChangeList;

// A page moved by filing: its old and new id and both files.
struct PageFiling {
  std::string previous;
  std::string page;
  std::filesystem::path from;
  std::filesystem::path to;
  bool operator==(const PageFiling&) const = default;
};

// Whether the document's book declares a property that files pages into folders.
bool book_files_pages_by_property(ServerState& state, std::string_view target);

// The one lock of the server around moves of page files (filing, and the page moves
// of the API): two never run at once. Take it before the state lock.
std::mutex& page_tree_lock(ServerState& state);

// Moves every page of the book whose filing property places it in another folder,
// rewriting the links to and in the moved pages, and announces each move as
// `page_renamed`. The caller holds page_tree_lock(). Fails with the document's error
// or a move's error (then nothing is announced and what was moved stays moved).
std::vector<PageFiling> file_pages_by_property(ServerState& state, std::string_view target);

// Moves the page keys of the document's threads from old page ids to new ones (the
// commit of `page_renamed` moves favorites and reading places); marks the store
// changed in one commit. Gives the number of threads moved.
std::size_t apply_path_moves(ServerState& state, std::string_view document_id,
                             const std::map<std::string, std::string>& moves);

// The rewrite of apply_path_moves inside a commit the caller makes; the threads it
// changes are named in `changes`. Gives the number of threads whose context moved,
// and whether anything (a reference or a watch too) did.
struct MovedPageKeys {
  std::size_t threads = 0;
  bool any = false;
};
MovedPageKeys move_page_keys(Store& store, ChangeList& changes, std::string_view document_id,
                             const std::map<std::string, std::string>& moves);

}  // namespace zenip::server
