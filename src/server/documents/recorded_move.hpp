#pragma once
// A move of a book's files that the store follows survives a power cut whole: the
// store never names a page at a place a rename took it away from.
//
// A rename reaches the disk (move_path flushes both folders) before the store saves
// the page keys that follow it, and a power cut can fall between the two. So a move
// first records what it is about to do, the renames with the page keys each changes,
// in the home folder's "moving.json" (settings/home_files.hpp), written whole and
// flushed before the first rename; once the store's change is saved the record goes.
// A start that finds the record settles it: the store follows each rename the disk
// shows done (its source gone, its target there), and a rename not done needs
// nothing undone, as the store follows a rename only after it. Following twice is
// following once: a key the store already moved is no old key any more.
//
// A recorded move holds the features' recorded_move_lock for its life, so there is
// one record at most; a move that finds one left (its store change not saved then)
// settles it first.
#include <filesystem>
#include <mutex>
#include <string_view>
#include <vector>

#include "model/pages/pending_move.hpp"

namespace zenip::server {

class ServerState;

// The record of one move, from before its first rename until the store follows it.
class RecordedMove {
 public:
  // Settles a record an earlier move left, then writes this move's record and flushes
  // it. Fails before anything moves: "writing <record>: …" or as settling fails.
  RecordedMove(ServerState& state, std::string_view document_id, std::vector<model::PlannedRename> renames);
  // Settles the record once the move is over, whether it failed or not: what the disk
  // shows moved is followed (what the move followed itself stays so), and the record
  // goes once that is saved. A failure to save leaves the record for the next start,
  // and is the move's answer through the commits it could not save.
  ~RecordedMove();
  RecordedMove(const RecordedMove&) = delete;
  RecordedMove& operator=(const RecordedMove&) = delete;

 private:
  ServerState& state_;
  std::unique_lock<std::mutex> held_;
};

// Settles the record in the home folder, if there is one: the store's page keys,
// favourites and reading places follow every rename of it that the disk shows done,
// and once that is saved the record is removed. At the server's start and before each
// move. Fails with "the change could not be saved: …" (the record stays); a record
// that cannot be read as one is logged and removed.
void settle_recorded_move(ServerState& state);

// The rename of one page file of the book at `book_root`, with its page key.
model::PlannedRename planned_page_rename(const std::filesystem::path& from, const std::filesystem::path& to,
                                         const std::filesystem::path& book_root);

// The renames of page files, each move with its `from` and `to`.
template <class Moves>
std::vector<model::PlannedRename> planned_page_renames(const Moves& moves, const std::filesystem::path& book_root) {
  std::vector<model::PlannedRename> renames;
  for (const auto& move : moves) renames.push_back(planned_page_rename(move.from, move.to, book_root));
  return renames;
}

}  // namespace zenip::server
