#include "server/documents/recorded_move.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <optional>
#include <string>

#include "core/env.hpp"
#include "core/error.hpp"
#include "core/fs.hpp"
#include "core/fs_ops.hpp"
#include "core/log.hpp"
#include "render/page_paths.hpp"
#include "server/documents/filing.hpp"
#include "server/features.hpp"
#include "server/persist/file.hpp"
#include "server/state/commit.hpp"
#include "server/state/journal.hpp"
#include "server/state/saver.hpp"
#include "server/state/server_state.hpp"
#include "settings/home_files.hpp"

namespace zenip::server {
namespace {

constexpr std::string_view moves_target = "zenip::server::moves";

std::filesystem::path record_path(const ServerState& state) {
  return state.state_path.parent_path() / settings::home_files::moving;
}

bool is_there(const std::filesystem::path& path) {
  struct stat status {};
  return os::lstat(path.c_str(), &status) == 0;
}

bool is_gone(const std::filesystem::path& path) {
  struct stat status {};
  return os::lstat(path.c_str(), &status) != 0 && errno == ENOENT;
}

// The record in the home folder: none when there is none; one that cannot be read as
// a record (nothing the server wrote: it writes it whole) is logged and removed.
std::optional<model::PendingMove> read_record(const std::filesystem::path& path) {
  const std::optional<std::string> text = fs::read_file_if_exists(path);
  if (!text) return std::nullopt;
  try {
    return record::from_text<model::PendingMove>(*text);
  } catch (const Error& error) {
    log::warn(moves_target, "{} holds no move, removed: {}", path.string(), error.message());
    std::error_code ignored;
    fs::remove(path, ignored);
    return std::nullopt;
  }
}

// The store follows every rename the disk shows done: its threads, references and
// watches (move_page_keys), and the document's favourites and reading place. A commit
// that finds nothing left to follow saves nothing.
void follow_renames_done(ServerState& state, const model::PendingMove& move) {
  std::map<std::string, std::string> keys;
  for (const auto& rename : move.renames) {
    if (is_gone(rename.from) && is_there(rename.to)) keys.insert(rename.pages.begin(), rename.pages.end());
  }
  if (keys.empty()) return;
  commit_state_events(state, [&](Store& store, ChangeList& changes) {
    bool changed = move_page_keys(store, changes, move.document, keys).any;
    auto document = std::find_if(store.documents.begin(), store.documents.end(),
                                 [&](const model::Document& d) { return d.id == move.document; });
    if (document != store.documents.end()) {
      const model::Document before = *document;
      for (const auto& [from, to] : keys) apply_page_rename(store.documents, move.document, from, to);
      changed = changed || !(*document == before);
    }
    if (!changed) changes.skip_save = true;
  });
}

// Waits until every commit so far is on the disk. Fails "the change could not be
// saved: …".
void wait_until_saved(ServerState& state) {
  if (Journal* journal = state.journal()) {
    journal->wait_durable_blocking(state.commits.load());
  } else if (!save_store(state)) {
    throw Error("the change could not be saved: " + state.state_path.string() + " could not be written");
  }
}

}  // namespace

void settle_recorded_move(ServerState& state) {
  const auto path = record_path(state);
  const auto move = read_record(path);
  if (!move) return;
  follow_renames_done(state, *move);
  wait_until_saved(state);
  // Not flushed: a record that comes back after a cut is settled again, to no change.
  std::error_code ignored;
  fs::remove(path, ignored);
}

model::PlannedRename planned_page_rename(const std::filesystem::path& from, const std::filesystem::path& to,
                                         const std::filesystem::path& book_root) {
  return {from, to, {{render::page_path_of_file(from, book_root), render::page_path_of_file(to, book_root)}}};
}

RecordedMove::RecordedMove(ServerState& state, std::string_view document_id, std::vector<model::PlannedRename> renames)
    : state_(state), held_(state.features().recorded_move_lock) {
  settle_recorded_move(state_);
  const model::PendingMove move{std::string(document_id), std::move(renames)};
  persist::write_file_atomically(record_path(state_), record::to_pretty(move));
}

RecordedMove::~RecordedMove() {
  try {
    settle_recorded_move(state_);
  } catch (...) {
    log::warn(moves_target, "a move is left for the next start to follow: {}", current_error().message());
  }
}

}  // namespace zenip::server
