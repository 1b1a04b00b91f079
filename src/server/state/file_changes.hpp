#pragma once
// Document files that changed, or must change, on disk: which open documents show a
// changed file and as what, the `edit_conflict` announcements after the human's edits
// were put back into a file, and filing a book's pages into the folders their
// properties name (each move announced as `page_renamed`).
//
// The state lock is held only to copy documents and to commit; book loading, file
// tests and moves run outside it.
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "book/book.hpp"
#include "merge/merge.hpp"
#include "model/document.hpp"

namespace zenip::server {

class ServerState;

// The document (by id, else by path) and the shared book of its folder. Fails with
// "unknown document `x`" or "<id> is no book folder".
std::pair<model::Document, std::shared_ptr<const book::Book>> document_with_book(ServerState& state,
                                                                                 std::string_view target);

// One open document that shows a changed file.
struct ChangedFileRecord {
  std::string document_id;
  std::optional<std::string> session_id;
  std::optional<std::string> page;     // the page whose file (or shown file) it is
  std::optional<std::string> diagram;  // the file's name, for a diagram file no page names
  bool operator==(const ChangedFileRecord&) const = default;
};

// The open documents that show `changed` (a file key), in document order: a book
// through one of its pages or a diagram file of it, any other document when it is that
// file. Never fails.
std::vector<ChangedFileRecord> documents_of_changed_file(ServerState& state, const std::filesystem::path& changed);

// One `edit_conflict` per record, all in one commit; the store is saved even when
// there is none.
void commit_watcher_changes(ServerState& state, const std::vector<ChangedFileRecord>& records,
                            const std::filesystem::path& changed, const std::vector<merge::Conflict>& conflicts,
                            bool restored, bool agent_kept);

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

// The one lock of the process around moves of page files (filing, and the page moves
// of the API): two never run at once. Take it before the state lock.
std::mutex& page_tree_lock();

// Moves every page of the book whose filing property places it in another folder,
// rewriting the links to and in the moved pages, and announces each move as
// `page_renamed`. The caller holds page_tree_lock(). Fails with the document's error
// or a move's error (then nothing is announced and what was moved stays moved).
std::vector<PageFiling> file_pages_by_property(ServerState& state, std::string_view target);

// Moves the page keys of the document's threads from old page ids to new ones (the
// commit of `page_renamed` moves favorites and reading places); marks the store
// changed. Gives the number of threads moved.
std::size_t apply_path_moves(ServerState& state, std::string_view document_id,
                             const std::map<std::string, std::string>& moves);

}  // namespace zenip::server
