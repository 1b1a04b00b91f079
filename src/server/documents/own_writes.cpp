/*
 * Keeps the table of texts the server wrote, with one entry per normalized path. A write extends
 * an entry's chain or starts it anew, while a move of a file or folder takes the entry to its new
 * key and reads the work tree state there again. The mutex is not recursive: a caller that holds
 * it for record_own_write must release it before calling either of the functions that lock it
 * themselves.
 */
#include "server/documents/own_writes.hpp"

#include "server/documents/file_watch.hpp"

namespace zenip::server {

std::filesystem::path own_file_key(const std::filesystem::path& path) { return normalize_changed_path(path); }

bool own_write_is_stale(const OwnFileChange& entry, OwnWriteClock::time_point now) {
  return now > entry.at && now - entry.at > own_write_lifetime;
}

void record_own_write(OwnWrites& table, const std::filesystem::path& path, std::string_view before,
                      std::string_view written, OwnWriteClock::time_point now) {
  const auto key = own_file_key(path);
  auto work_tree = table.work_trees.of(key);
  auto [found, added] = table.entries.try_emplace(key);
  OwnFileChange& entry = found->second;
  if (added) {
    entry.texts = {std::string(before)};
    entry.last = std::string(before);
    entry.at = now;
  } else if (own_write_is_stale(entry, now) || entry.work_tree != work_tree) {
    // The old chain is dropped and this write's `before` becomes the oldest text, so texts from
    // another work tree state never share a chain with new ones.
    entry.texts = {std::string(before)};
  }
  entry.work_tree = std::move(work_tree);
  if (entry.texts.empty() || entry.texts.back() != written) entry.texts.emplace_back(written);
  // Index 1 goes, not index 0: a 61st text pushes out the second, and the text from before the
  // server's first write stays in front.
  if (entry.texts.size() > own_write_chain_limit) entry.texts.erase(entry.texts.begin() + 1);
  entry.last = std::string(written);
  entry.at = now;
}

void record_own_file_change(OwnWrites& table, const std::filesystem::path& old_path,
                            const std::optional<std::filesystem::path>& now) {
  const auto old_key = own_file_key(old_path);
  const auto new_key = now ? std::optional(own_file_key(*now)) : std::nullopt;
  std::lock_guard guard(table.lock);
  auto found = table.entries.find(old_key);
  if (found == table.entries.end()) return;
  OwnFileChange entry = std::move(found->second);
  table.entries.erase(found);
  if (!new_key) return;
  // The server moved it: its work tree state is the new path's.
  entry.work_tree = table.work_trees.of(*new_key);
  table.entries.insert_or_assign(*new_key, std::move(entry));
}

void record_own_folder_move(OwnWrites& table, const std::filesystem::path& old_key,
                            const std::filesystem::path& new_key) {
  std::lock_guard guard(table.lock);
  // Moved entries wait here until the walk ends, since one inserted during it could be met again
  // if its new key also lay under the old folder.
  std::vector<std::pair<std::filesystem::path, OwnFileChange>> moved;
  for (auto it = table.entries.begin(); it != table.entries.end();) {
    const auto rest = it->first.lexically_relative(old_key);
    if (rest.empty() || *rest.begin() == "..") {
      ++it;
      continue;
    }
    moved.emplace_back(new_key / rest, std::move(it->second));
    it = table.entries.erase(it);
  }
  for (auto& [key, entry] : moved) {
    entry.work_tree = table.work_trees.of(key);
    table.entries.insert_or_assign(key, std::move(entry));
  }
}

}  // namespace zenip::server
