#pragma once
// The layout of state.json: the Store as one pretty JSON object whose keys follow the
// Store's table (sessions, documents, comments, attachments, drafts, questions_seen,
// github_drafts, events, cursor, counters, handed_back_at, read_tracking,
// conversations, compact_log, old_links), every record written by its own table.
//
// Reading (the Store's table, server/state/store.cpp) accepts the keys in any order,
// skips unknown ones and fills a missing key with what a file that predates it means:
// empty collections, 0, no time, the three layout marks false, no old_links. The root
// may also be the array of the fifteen values by position.
#include <optional>
#include <string>
#include <string_view>

#include "core/json.hpp"
#include "server/persist/store.hpp"

namespace zenip::server::persist {

// The file's bytes: pretty JSON, two spaces per level, no newline after the final
// brace. Fails only when a record refuses a value. The text is written into a buffer
// this thread keeps from one save to the next (a store of tens of megabytes would
// otherwise take fresh memory from the system, page by page, on every save): it stays
// valid until the next write_store on the same thread.
const std::string& write_store(const Store& store);

// The plain reading of the parsed file: the whole Store or the first failure (a
// zenip::Error with the reader's message). The tree is not changed.
Store read_store(const json::value& root);

// The file's bytes read straight into the Store, without a tree: a file in the
// current layout (both marks `conversations` and `compact_log` true) gives its Store;
// any other file, and any failure at all, gives nothing, and the caller reads it
// through the tree, whose reading gives the exact errors, upgrades and backups. A
// Store given here is the one the tree path reads from the same bytes.
std::optional<Store> read_current_layout(std::string_view bytes);

}  // namespace zenip::server::persist
