/*
 * Finds and stores entries by path under one lock, handing out copies so that no caller holds a
 * reference into the map.
 */
#include "git/repository_cache.hpp"

namespace zenip::git {

std::optional<RepositoryCache::Entry> RepositoryCache::find(const std::filesystem::path& key) {
  std::lock_guard guard(lock_);
  auto found = entries_.find(key);
  if (found == entries_.end()) return std::nullopt;
  return found->second;
}

void RepositoryCache::remember(const std::filesystem::path& key, Entry entry) {
  std::lock_guard guard(lock_);
  // Replacing a known key never empties the map; only a new key does once 64 are held, so the size
  // stays within the limit.
  if (entries_.size() >= limit_ && !entries_.contains(key)) entries_.clear();
  entries_[key] = std::move(entry);
}

}  // namespace zenip::git
