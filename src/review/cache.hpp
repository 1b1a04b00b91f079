#pragma once
// What review computations have found, kept for the server's life (never saved): the
// shared history of recent reviews, the finished review of each review page with the
// inputs it was made from, when each pull request was last refreshed, the GitHub
// threads last fetched per repository, which repositories could not be refreshed for
// want of git, the lines of files read at commits, and the wake-up of the review
// watcher. Each member has a lock of its own, held only for map or list work: never
// two at once, never with the server state's lock, never while git runs.
//
// Opening a review keeps the page's properties as their JSON form and the computed
// review as a shared, immutable record: a page asked for again costs no copy.
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/env.hpp"
#include "core/json.hpp"
#include "git/repository.hpp"
#include "model/reviews/review_scope.hpp"
#include "project/project.hpp"

namespace zenip::review {

using Clock = std::chrono::steady_clock;

struct ReviewKey {
  std::string document_id;
  std::string page_key;
  auto operator<=>(const ReviewKey&) const = default;
};

struct HistoryKey {
  std::filesystem::path top;
  std::string base;    // base or since commit
  std::string branch;  // branch commit
  bool operator==(const HistoryKey&) const = default;
};

struct ReviewCacheEntry {
  json::value properties;                 // the page's review properties it was made from
  git::RepositoryFolders folders;
  std::string signature;                  // the review state signature it was made at
  std::shared_ptr<const model::ReviewScope> scope;  // none: must be computed again
  Clock::time_point stamp{};
};

// The review state signature of a page's properties in a top folder; throws when it
// cannot be worked out.
using SignatureOf = std::function<std::string(const json::value& properties, const std::filesystem::path& top)>;

// ZENIP_PULL_REFRESH_MS in milliseconds ("+" allowed), else 300 seconds.
Clock::duration pull_refresh_interval();

class ReviewCache {
 public:
  static constexpr std::size_t history_limit = 16;
  static constexpr std::size_t line_cache_limit = 64;
  static constexpr auto entry_pause = std::chrono::seconds(5);
  static constexpr auto watcher_wait = std::chrono::seconds(30);

  // Tests move time by giving their own clock.
  explicit ReviewCache(std::function<Clock::time_point()> now = clock::steady_now) : now_(std::move(now)) {}

  // History list: at most 16, most recent last; an equal key moves to the end.
  void remember_review_history(const HistoryKey& key, std::shared_ptr<const void> history);
  std::shared_ptr<const void> review_history(const HistoryKey& key) const;

  // Entries. `put_entry` answers whether the entry's repository was new to the map (the
  // caller then wakes the watcher, after this returns).
  bool put_entry(const ReviewKey& key, ReviewCacheEntry entry);
  std::optional<ReviewCacheEntry> entry(const ReviewKey& key) const;
  std::optional<std::filesystem::path> review_entry_due(const ReviewKey& key);
  void forget_review_entry(const ReviewKey& key);
  std::vector<git::RepositoryFolders> reviewed_repositories() const;
  std::vector<ReviewKey> refresh_review_entries(const std::filesystem::path& top, const SignatureOf& signature_of);
  // The folder with its project kind when some entry's repository top is that folder
  // (a review's worktree), else none.
  std::optional<project::Project> reviewed_folder_project(const std::filesystem::path& folder) const;

  bool pull_check_due(const std::filesystem::path& folder);

  std::vector<model::GithubThread> review_cache_lookup(const std::filesystem::path& folder) const;
  bool store_github_threads(const std::filesystem::path& folder, std::vector<model::GithubThread> threads);

  bool mark_folder_without_git(const std::filesystem::path& folder, bool without);
  bool folder_without_git(const std::filesystem::path& folder) const;

  // Line cache: at most 64 files' lines, the oldest dropped first.
  std::shared_ptr<const std::vector<std::string>> cached_lines(const std::filesystem::path& top,
                                                               const std::string& commit,
                                                               const std::string& path) const;
  void remember_lines(const std::filesystem::path& top, const std::string& commit, const std::string& path,
                      std::shared_ptr<const std::vector<std::string>> lines);

  // Watcher wake-up: a wake given while no one waits ends the next wait at once.
  void wake_watcher();
  // True when woken, false when the time ran out.
  bool wait_for_wake(Clock::duration limit = watcher_wait);

 private:
  std::function<Clock::time_point()> now_;

  mutable std::mutex history_lock_;
  std::vector<std::pair<HistoryKey, std::shared_ptr<const void>>> history_;

  mutable std::mutex entries_lock_;
  std::map<ReviewKey, ReviewCacheEntry> entries_;

  mutable std::mutex pull_lock_;
  std::map<std::filesystem::path, Clock::time_point> pull_checks_;

  mutable std::mutex threads_lock_;
  std::map<std::filesystem::path, std::vector<model::GithubThread>> github_threads_;

  mutable std::mutex no_git_lock_;
  std::set<std::filesystem::path> without_git_;

  struct CachedLines {
    std::filesystem::path top;
    std::string commit;
    std::string path;
    std::shared_ptr<const std::vector<std::string>> lines;
  };
  mutable std::mutex lines_lock_;
  std::vector<CachedLines> lines_;

  std::mutex wake_lock_;
  std::condition_variable wake_signal_;
  bool wake_pending_ = false;
};

}  // namespace zenip::review
