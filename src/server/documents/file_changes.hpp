#pragma once
// Document files that changed, or must change, on disk: which open documents show a
// changed file and as what, the `edit_conflict` announcements after the human's edits
// were put back into a file. Filing a book's pages into folders is in filing.hpp.
//
// The state lock is held only to copy documents and to commit; book loading, file
// tests and moves run outside it.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "book/book.hpp"
#include "merge/merge.hpp"
#include "model/documents/document.hpp"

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
// there is none. `not_merged_back`: why the server's own writes were not put back.
void commit_watcher_changes(ServerState& state, const std::vector<ChangedFileRecord>& records,
                            const std::filesystem::path& changed, const std::vector<merge::Conflict>& conflicts,
                            bool restored, bool agent_kept,
                            const std::optional<std::string>& not_merged_back = std::nullopt);

}  // namespace zenip::server
