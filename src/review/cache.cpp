/*
 * Keeps the results of review work in memory and answers when a piece of it is due for another
 * look. An opened page is stored with put_entry and read back with entry; refresh_review_entries
 * later compares signatures and drops the scope of entries whose repository state moved, while
 * their properties stay. The two "due" questions record the time as they answer yes, so asking is
 * itself the claim to do the work. A single pending flag carries wake-ups from wake_watcher to
 * wait_for_wake.
 */
#include "review/cache.hpp"

#include <algorithm>
#include <charconv>
#include <cstdlib>

#include "core/env_setting.hpp"
#include "core/error.hpp"
#include "review/open_review.hpp"

namespace zenip::review {

// Falls back to 300 seconds when the number is missing, negative or too large for the clock: 1500
// gives 1.5 seconds, -1 gives 300 seconds. Zero is accepted and means no pause between pull
// checks.
Clock::duration pull_refresh_interval() {
  constexpr auto fallback = std::chrono::seconds(300);
  const auto ms = env_number("ZENIP_PULL_REFRESH_MS");
  // The bound is the longest clock duration in milliseconds; a larger count would overflow when
  // converted to the clock's finer ticks on return.
  const auto longest = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::duration::max()).count();
  if (!ms || *ms < 0 || *ms > longest) return fallback;
  return std::chrono::milliseconds(*ms);
}

void ReviewCache::remember_review_history(const HistoryKey& key, std::shared_ptr<const void> history) {
  std::lock_guard guard(history_lock_);
  std::erase_if(history_, [&](const auto& item) { return item.first == key; });
  // Measured after an equal key is gone, so replacing one of 16 items drops nothing else: 16
  // become 15, then 16 again. A new key on a full list makes 17, and the first, oldest one goes.
  bool full = history_.size() >= history_limit;
  history_.emplace_back(key, std::move(history));
  if (full) history_.erase(history_.begin());
}

std::shared_ptr<const void> ReviewCache::review_history(const HistoryKey& key) const {
  std::lock_guard guard(history_lock_);
  for (const auto& [item_key, history] : history_) {
    if (item_key == key) return history;
  }
  return nullptr;
}

// The scan for a known repository includes the entry stored under the same key, so putting a page
// again for an unchanged repository answers false. It must run before the entry is moved into the
// map.
bool ReviewCache::put_entry(const ReviewKey& key, ReviewCacheEntry entry) {
  std::lock_guard guard(entries_lock_);
  bool known = false;
  for (const auto& [other_key, other] : entries_) known = known || other.folders == entry.folders;
  // The caller's stamp is overwritten: a fresh entry counts as just checked and is not due for
  // entry_pause.
  entry.stamp = now_();
  entries_[key] = std::move(entry);
  return !known;
}

std::optional<ReviewCacheEntry> ReviewCache::entry(const ReviewKey& key) const {
  std::lock_guard guard(entries_lock_);
  auto found = entries_.find(key);
  if (found == entries_.end()) return std::nullopt;
  return found->second;
}

// Answers the top folder at most once per entry_pause and restamps the entry in the same locked
// step, so of two callers arriving together one gets the folder and the other none. With a stamp
// at 10 s, 14 s is too early and 15 s is due. An unknown key is never due.
std::optional<std::filesystem::path> ReviewCache::review_entry_due(const ReviewKey& key) {
  std::lock_guard guard(entries_lock_);
  auto found = entries_.find(key);
  if (found == entries_.end()) return std::nullopt;
  auto now = now_();
  if (now < found->second.stamp || now - found->second.stamp < entry_pause) return std::nullopt;
  found->second.stamp = now;
  return found->second.folders.top;
}

void ReviewCache::forget_review_entry(const ReviewKey& key) {
  std::lock_guard guard(entries_lock_);
  entries_.erase(key);
}

std::vector<git::RepositoryFolders> ReviewCache::reviewed_repositories() const {
  std::vector<git::RepositoryFolders> out;
  {
    std::lock_guard guard(entries_lock_);
    for (const auto& [key, entry] : entries_) out.push_back(entry.folders);
  }
  // unique removes neighbours only, so entries of the same repository must first be brought
  // together by their top folder.
  std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.top < b.top; });
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

// Works in three steps: copy what is needed under the lock, compute signatures without it, then
// lock again for each entry that differs. signature_of may run git, which must not hold up other
// users of the entries.
std::vector<ReviewKey> ReviewCache::refresh_review_entries(const std::filesystem::path& top,
                                                           const SignatureOf& signature_of) {
  struct Copy {
    ReviewKey key;
    json::value properties;
    std::string signature;
  };
  std::vector<Copy> copies;
  {
    std::lock_guard guard(entries_lock_);
    for (const auto& [key, entry] : entries_) {
      if (entry.folders.top == top) copies.push_back({key, entry.properties, entry.signature});
    }
  }
  std::vector<ReviewKey> changed;
  for (const auto& copy : copies) {
    std::string signature;
    try {
      signature = signature_of(copy.properties, top);
    } catch (const Error&) {
      // A signature that cannot be worked out is no proof of change, so the entry keeps its scope
      // and the other entries are still checked.
      continue;
    }
    if (signature == copy.signature) continue;
    {
      std::lock_guard guard(entries_lock_);
      // The entry is looked up again because it may have been forgotten while no lock was held; an
      // iterator kept from the first pass could be dangling.
      auto found = entries_.find(copy.key);
      if (found != entries_.end()) {
        found->second.signature = signature;
        // An empty scope makes open_review compute again. Storing the new signature beside it
        // keeps the next refresh from reporting the same change twice.
        found->second.scope.reset();
      }
    }
    changed.push_back(copy.key);
  }
  return changed;
}

std::optional<project::Project> ReviewCache::reviewed_folder_project(const std::filesystem::path& folder) const {
  bool reviewed = false;
  {
    std::lock_guard guard(entries_lock_);
    reviewed = std::any_of(entries_.begin(), entries_.end(),
                           [&](const auto& item) { return item.second.folders.top == folder; });
  }
  // The kind is looked for outside the lock: it reads files of the folder.
  if (!reviewed) return std::nullopt;
  return project::Project{folder, project_kind_of_folder(folder)};
}

// The time is recorded when the check is granted, not when the refresh ends, so a refresh that
// fails is not granted again before the interval has passed. The first question for a folder is
// granted at once.
bool ReviewCache::pull_check_due(const std::filesystem::path& folder) {
  std::lock_guard guard(pull_lock_);
  auto now = now_();
  auto found = pull_checks_.find(folder);
  if (found != pull_checks_.end() && (now < found->second || now - found->second < pull_refresh_interval())) {
    return false;
  }
  pull_checks_[folder] = now;
  return true;
}

std::vector<model::GithubThread> ReviewCache::review_cache_lookup(const std::filesystem::path& folder) const {
  std::lock_guard guard(threads_lock_);
  auto found = github_threads_.find(folder);
  return found == github_threads_.end() ? std::vector<model::GithubThread>{} : found->second;
}

// Answers whether the stored threads changed. A folder seen for the first time counts as a change
// even with an empty list, though review_cache_lookup gives an empty list before and after.
bool ReviewCache::store_github_threads(const std::filesystem::path& folder, std::vector<model::GithubThread> threads) {
  std::lock_guard guard(threads_lock_);
  auto found = github_threads_.find(folder);
  if (found != github_threads_.end() && found->second == threads) return false;
  github_threads_[folder] = std::move(threads);
  return true;
}

// Both branches answer whether the mark really changed, so repeating the same call gives false.
bool ReviewCache::mark_folder_without_git(const std::filesystem::path& folder, bool without) {
  std::lock_guard guard(no_git_lock_);
  if (without) return without_git_.insert(folder).second;
  return without_git_.erase(folder) > 0;
}

bool ReviewCache::folder_without_git(const std::filesystem::path& folder) const {
  std::lock_guard guard(no_git_lock_);
  return without_git_.contains(folder);
}

std::shared_ptr<const std::vector<std::string>> ReviewCache::cached_lines(const std::filesystem::path& top,
                                                                          const std::string& commit,
                                                                          const std::string& path) const {
  std::lock_guard guard(lines_lock_);
  for (const auto& item : lines_) {
    if (item.top == top && item.commit == commit && item.path == path) return item.lines;
  }
  return nullptr;
}

void ReviewCache::remember_lines(const std::filesystem::path& top, const std::string& commit, const std::string& path,
                                 std::shared_ptr<const std::vector<std::string>> lines) {
  std::lock_guard guard(lines_lock_);
  // Making room before adding keeps the list within line_cache_limit. Reads do not reorder it, so
  // the entry dropped is the one stored first, however often it was used.
  if (lines_.size() >= line_cache_limit) lines_.erase(lines_.begin());
  lines_.push_back({top, commit, path, std::move(lines)});
}

void ReviewCache::wake_watcher() {
  {
    std::lock_guard guard(wake_lock_);
    wake_pending_ = true;
  }
  wake_signal_.notify_one();
}

// The pending flag is the wait's condition, so spurious wake-ups do not end the wait, and a flag
// already set returns without sleeping. Clearing it under the same lock folds several earlier
// wakes into one.
bool ReviewCache::wait_for_wake(Clock::duration limit) {
  std::unique_lock guard(wake_lock_);
  // seam: timed wait: a pause of real time between looks
  bool woken = wake_signal_.wait_for(guard, limit, [&] { return wake_pending_; });
  wake_pending_ = false;
  return woken;
}

}  // namespace zenip::review
