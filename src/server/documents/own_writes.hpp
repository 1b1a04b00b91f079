#pragma once
// The server's own recent writes of book files. The server rewrites the pages it shows
// while an editor may hold an older text of the same file; when that editor saves, the
// server's changes would be lost. Every server write of a book file is recorded here,
// with the chain of texts it wrote, so that the file watcher can tell the server's own
// writes from outside ones and put the lost edits back (see hand_edits.hpp).
//
// The table lives in memory only, under its own lock (the own-writes lock), which is
// never held together with the state lock. A writer holds it from reading the file it
// rewrites until its write is recorded, so the watcher never sees an unrecorded write.
#include <chrono>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/env.hpp"
#include "git/work_tree_stamp.hpp"

namespace zenip::server {

using OwnWriteClock = std::chrono::steady_clock;

// An entry is stale, and starts its chain anew, this long after its last write.
inline constexpr auto own_write_lifetime = std::chrono::seconds(1800);
// The most texts a chain keeps; beyond it the second oldest goes, the oldest stays.
inline constexpr std::size_t own_write_chain_limit = 60;

struct OwnFileChange {
  // Oldest first: the file's text before the server's first write of this stretch,
  // then each text the server wrote (never two equal ones in a row).
  std::vector<std::string> texts;
  std::string last;  // the text the server wrote or accepted last
  OwnWriteClock::time_point at;
  // The file's git work tree at the last write (HEAD, the object staged for the file):
  // the server's writes are merged back only into a file of the same tree.
  std::optional<git::WorkTreeStamp> work_tree;
};

struct OwnWrites {
  std::mutex lock;
  std::map<std::filesystem::path, OwnFileChange> entries;  // by file key; guarded by `lock`
  git::WorkTreeStamps work_trees;
};

// The key of a file in the table: absolute and canonical when the file exists, else
// cleaned of "." and ".." steps; the path as given when not even that can be made.
std::filesystem::path own_file_key(const std::filesystem::path& path);

// More than the lifetime since its last write (a clock that stands before it counts
// as no time passed).
bool own_write_is_stale(const OwnFileChange& entry, OwnWriteClock::time_point now);

// Records that the server wrote `written` over `before` (also when the file already
// held it and nothing was written), with the file's work tree; a chain begun in
// another work tree state (before a checkout, on another branch) starts anew. The
// caller holds `table.lock`. Never fails.
void record_own_write(OwnWrites& table, const std::filesystem::path& path, std::string_view before,
                      std::string_view written, OwnWriteClock::time_point now = clock::steady_now());

// The server moved a file (`now` given) or deleted it (none): its entry goes along or
// is dropped. Takes the lock itself; never fails.
void record_own_file_change(OwnWrites& table, const std::filesystem::path& old_path,
                            const std::optional<std::filesystem::path>& now);

// The server moved a folder (`old_key` and `new_key` are own_file_key of the folder
// before and after the move): the entries of the files inside it go along. Takes the
// lock itself; never fails.
void record_own_folder_move(OwnWrites& table, const std::filesystem::path& old_key,
                            const std::filesystem::path& new_key);

}  // namespace zenip::server
