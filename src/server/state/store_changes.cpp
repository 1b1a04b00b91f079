/*
 * Numbers each commit and keeps the newest ones, from which a reader's last seen version is turned
 * into the set of threads changed since.
 */
#include "server/state/store_changes.hpp"

namespace zenip::server {

void StoreChanges::record(const std::vector<std::string>& threads, bool all_threads) {
  ++version_;
  recent_.push_back({version_, threads, all_threads});
  if (recent_.size() > kept) recent_.pop_front();
}

ThreadsChanged StoreChanges::threads_since(std::uint64_t version) const {
  ThreadsChanged changed;
  if (version >= version_) return changed;
  // The commits after `version` must all still be kept.
  if (recent_.empty() || recent_.front().version > version + 1) {
    changed.all = true;
    return changed;
  }
  for (auto commit = recent_.rbegin(); commit != recent_.rend() && commit->version > version; ++commit) {
    if (commit->all) {
      changed.all = true;
      changed.threads.clear();
      return changed;
    }
    changed.threads.insert(commit->threads.begin(), commit->threads.end());
  }
  return changed;
}

}  // namespace zenip::server
