/*
 * Records who wrote which bytes to a file and answers later whose content a file now holds. Noting
 * and asking both bring the path into one form and hash the file as it is on disk, then go to the
 * shared list in the server's features. The list's own mutex is taken inside each method, after
 * the hashing is done.
 */
#include "server/documents/recent_writes.hpp"

#include "core/env.hpp"
#include "core/fnv.hpp"
#include "core/fs_ops.hpp"
#include "server/features.hpp"
#include "server/state/server_state.hpp"

namespace zenip::server {

void forget_old_file_writes(std::vector<RecentWrite>& writes, std::chrono::steady_clock::time_point now) {
  // A record aged exactly 600 seconds is dropped, one of 599 stays.
  std::erase_if(writes, [&](const RecentWrite& w) { return w.at <= now && now - w.at >= recent_write_lifetime; });
}

void RecentWrites::add(RecentWrite write) {
  std::lock_guard hold(lock_);
  forget_old_file_writes(writes_, clock::steady_now());
  writes_.push_back(std::move(write));
}

FileWriter RecentWrites::writer_of(const std::filesystem::path& path, std::uint64_t hash) const {
  std::lock_guard hold(lock_);
  // Goes from the newest record back. If an agent wrote some bytes and the human later saved the
  // same bytes again, the human is the answer.
  for (auto it = writes_.rbegin(); it != writes_.rend(); ++it) {
    if (it->hash != hash || it->path.compare(path) != 0) continue;
    if (!it->writer) return {FileWriter::Kind::human, {}};
    return {FileWriter::Kind::agent, *it->writer};
  }
  return {};
}

std::vector<RecentWrite> RecentWrites::copy() const {
  std::lock_guard hold(lock_);
  return writes_;
}

void RecentWrites::age(std::chrono::seconds by) {
  std::lock_guard hold(lock_);
  for (auto& write : writes_) write.at -= by;
}

// Records are matched by comparing paths as they are spelled, so a path must pass through here
// both when it is noted and when it is asked about.
std::filesystem::path recent_write_path(const std::filesystem::path& path) {
  std::error_code error;
  std::filesystem::path absolute = fs::weakly_canonical(path, error);
  if (error) return path;
  return absolute.lexically_normal();
}

void rehash_watched_file(ServerState& state, const std::filesystem::path& path,
                         const std::optional<AgentWriter>& writer) {
  std::filesystem::path kept = recent_write_path(path);
  auto hash = fs::fnv1a64_of_regular_file(kept);
  if (!hash) return;
  // `kept` is moved away here, so the hash has to be taken before.
  state.features().recent_writes.add({std::move(kept), writer, clock::steady_now(), *hash});
}

FileWriter file_content_writer(ServerState& state, const std::filesystem::path& path) {
  std::filesystem::path kept = recent_write_path(path);
  // Bytes changed since by an unrecorded writer hash differently, match no record and give
  // unknown.
  auto hash = fs::fnv1a64_of_regular_file(kept);
  if (!hash) return {};
  return state.features().recent_writes.writer_of(kept, *hash);
}

}  // namespace zenip::server
