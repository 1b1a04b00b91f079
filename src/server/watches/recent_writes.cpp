/*
 * Keeps one process-wide list of reported file writes, each with the hash of the bytes found at
 * that moment. Old entries leave when a write is added or the list is read.
 */
#include "server/watches/recent_writes.hpp"


#include "core/fs.hpp"
#include "core/text.hpp"

namespace zenip::server {
namespace {

constexpr std::int64_t recent_write_seconds = 600;

struct RecentWriteList {
  std::mutex lock;
  std::vector<RecentWrite> writes;
};

RecentWriteList& recent_write_list() {
  static RecentWriteList list;
  return list;
}

void drop_old(std::vector<RecentWrite>& writes, time::Timestamp now) {
  // An entry exactly 600 seconds old stays; at 601 it goes.
  std::erase_if(writes, [&](const RecentWrite& w) { return now.seconds - w.at.seconds > recent_write_seconds; });
}

}  // namespace

void rehash_watched_file(const std::filesystem::path& path, const std::string& session_id,
                         const std::string& collaborator, time::Timestamp now) {
  std::error_code error;
  std::filesystem::path resolved = std::filesystem::canonical(path, error);
  // The path is kept as given when it does not resolve.
  if (error) resolved = path;
  auto bytes = fs::read_regular_file(resolved);
  if (!bytes) return;
  RecentWrite write{resolved, session_id, collaborator, now, text::fnv1a64(*bytes)};
  auto& list = recent_write_list();
  // Taken after reading and hashing, so a slow disk holds up no other caller.
  std::lock_guard hold(list.lock);
  drop_old(list.writes, now);
  list.writes.push_back(std::move(write));
}

std::vector<RecentWrite> recent_writes(time::Timestamp now) {
  auto& list = recent_write_list();
  std::lock_guard hold(list.lock);
  drop_old(list.writes, now);
  return list.writes;
}

}  // namespace zenip::server
