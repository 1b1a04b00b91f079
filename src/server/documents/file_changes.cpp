/*
 * Finds the open documents that show a file changed on disk and announces edit conflicts for them.
 * The records from `documents_of_changed_file` are what `commit_watcher_changes` turns into
 * events, one for each record. Documents are copied under the store lock and the books are loaded
 * after it is released.
 */
#include "server/documents/file_changes.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <set>

#include "book/book_cache.hpp"
#include "book/link_move.hpp"
#include "book/page_source.hpp"
#include "core/error.hpp"
#include "core/fs.hpp"
#include "core/fs_ops.hpp"
#include "format/format.hpp"
#include "model/events/event.hpp"
#include "render/page_paths.hpp"
#include "server/documents/book_lookups.hpp"
#include "server/state/commit.hpp"
#include "server/state/errors.hpp"
#include "server/documents/file_watch.hpp"
#include "server/state/lookups.hpp"
#include "server/documents/own_writes.hpp"
#include "server/documents/page_rendering.hpp"
#include "server/state/saver.hpp"
#include "server/state/server_state.hpp"

namespace zenip::server {

namespace {

namespace stdfs = std::filesystem;

// A failed test is not thrown: the error code is dropped and only the answer counts.
bool is_book_folder_path(const stdfs::path& path) {
  std::error_code error;
  return fs::is_directory(path, error);
}

// Compares the text of the paths, so "a/./b" equals "a/b". The disk is not asked, which lets a
// deleted file match too, but links are not followed.
bool same_changed_path(const stdfs::path& a, const stdfs::path& b) { return a.lexically_normal() == b.lexically_normal(); }

}  // namespace

std::pair<model::Document, std::shared_ptr<const book::Book>> document_with_book(ServerState& state,
                                                                                 std::string_view target) {
  auto document = find_document_copy(state, target);
  if (!document) throw unknown_document_error(target);
  // A book document whose path is not a folder at this moment fails just like a single diagram.
  if (document->format != "book" || !is_book_folder_path(document->path))
    throw Error(fmt::format("{} is no book folder", document->id));
  auto book = book::load_book_cached(state.books, document->path, server_book_inputs(state));
  return {std::move(*document), std::move(book)};
}

std::vector<ChangedFileRecord> documents_of_changed_file(ServerState& state, const stdfs::path& changed) {
  std::vector<model::Document> open;
  {
    // The block ends the lock before the loop below loads books, which may take long.
    auto store = state.lock_store();
    for (const auto& document : store->documents) {
      if (!document.closed) open.push_back(document);
    }
  }
  std::vector<ChangedFileRecord> records;
  for (const auto& document : open) {
    ChangedFileRecord record{document.id, document.session_id, std::nullopt, std::nullopt};
    if (document.format != "book") {
      if (same_changed_path(document.path, changed)) records.push_back(std::move(record));
      continue;
    }
    // Asked before loading, so books that do not hold the file cost no load.
    if (!book_holds_changed_file(state, document.path, changed)) continue;
    auto book = book::load_book_cached(state.books, document.path, server_book_inputs(state));
    auto page = std::find_if(book->outline.pages.begin(), book->outline.pages.end(), [&](const auto& p) {
      return same_changed_path(p.path, changed) || (p.file && same_changed_path(*p.file, changed));
    });
    if (page != book->outline.pages.end()) {
      // A page comes before a diagram: a diagram file that a page shows is recorded as that page,
      // and `diagram` stays empty.
      record.page = page->id;
    } else if (auto extension = format::path_extension(changed); extension && is_diagram_extension(state.formats, *extension)) {
      record.diagram = changed.has_filename() ? changed.filename().string() : changed.string();
    } else {
      // The book holds the file, but neither as a page nor as a diagram, so no record is made.
      continue;
    }
    records.push_back(std::move(record));
  }
  return records;
}

void commit_watcher_changes(ServerState& state, const std::vector<ChangedFileRecord>& records,
                            const stdfs::path& changed, const std::vector<merge::Conflict>& conflicts, bool restored,
                            bool agent_kept, const std::optional<std::string>& not_merged_back) {
  commit_state_events(state, [&](Store&, ChangeList& changes) {
    for (const auto& record : records) {
      // Built anew for each record, with its own copy of the conflicts, because the event is moved
      // into the change list.
      model::EditConflict event{record.page, record.diagram, changed, conflicts, restored, agent_kept, not_merged_back};
      changes.push(record.session_id, record.document_id, std::move(event));
    }
  });
}

}  // namespace zenip::server
