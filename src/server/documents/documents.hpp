#pragma once
// Documents in the state: opening a book or a single diagram file in a session,
// reading one back as the document view, listing them, closing and reopening.
//
// File work (metadata, reading, scaffold writing) and book loading happen without the
// state lock; the lock is taken only to find and copy, and in the commit steps.
// Callers run these on the blocking pool: a book load may take long.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/record.hpp"
#include "core/time.hpp"
#include "model/documents/document.hpp"
#include "model/documents/document_params.hpp"

namespace zenip::server {

class ServerState;
struct Store;

// Registers the document: the open or closed document of the same normalized path in
// the same session (no session counts as one) is reopened with revision + 1 and
// `document_changed`; else a new id "d<n>" with `document_opened`. Gives the id.
std::string commit_document_open(ServerState& state, const std::filesystem::path& path,
                                 const std::optional<std::string>& session_id, std::string title, std::string format,
                                 std::optional<std::string> kind);

// The view of the document named by id or path; fails "unknown document `x`".
// `with_statuses`: the conversations' statuses ride along (document.get), while the
// flag `wait_conditions` is on.
model::DocumentView document_view(ServerState& state, std::string_view target, bool with_statuses = false);

// The threads and statuses of `document` as its view gives them with statuses: the
// threads not only on archived pages of a book, in store order.
struct DocumentThreads {
  std::vector<model::Comment> threads;
  std::optional<Shared<std::map<std::string, model::ConversationStatus>>> statuses;
};
DocumentThreads document_threads(ServerState& state, const model::Document& document);

model::DocumentView handle_document_open(ServerState& state, const model::DocumentOpenParams& params);
std::vector<model::DocumentListEntry> handle_document_list(ServerState& state, const model::DocumentListParams& params);
// Sets or clears `closed` (the revision stays); closing emits `document_closed`,
// reopening `document_opened`.
void handle_document_close(ServerState& state, std::string_view target);
void handle_document_reopen(ServerState& state, std::string_view target);

// The human's folded blocks of one page and reading place, kept as given (nothing is
// checked against the book); the document by id only, else "unknown document `x`".
// No event; the store is saved, except for folds equal to those already kept. An empty
// map drops the page's entry.
void handle_document_folds(ServerState& state, std::string_view target, const std::string& page,
                           model::PageFolds folds);
void handle_document_reading(ServerState& state, std::string_view target, model::Reading reading);

// The title of a document opened without one, from its path's last component: the
// name without its last extension (a hidden name such as `.env` kept whole), every
// `-` and `_` a space, nothing else changed; "Untitled" when nothing is left.
std::string default_document_title(const std::filesystem::path& path);

// Creates a file that does not exist yet with the given text; an existing file (even
// an unreadable or binary one) is never touched: then false. Missing folders above it
// are created. Fails with "creating <folder>" or "writing <file>" and the cause.
bool create_file_exclusive(const std::filesystem::path& path, std::string_view text);

}  // namespace zenip::server
