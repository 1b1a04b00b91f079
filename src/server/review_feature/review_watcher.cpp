/*
 * Follows the repositories under review and tells the server which review pages have changed. The
 * file watcher's callback queues paths; the gatherer thread collects them into short batches,
 * finds the repositories they affect, refreshes the cached reviews and sends a notice for each
 * review that differs. The refresher thread sleeps until the cache wakes it and then adjusts the
 * watched folders to the repositories now reviewed. Both threads share one `ReviewWatch` and end
 * when stopping is requested or the server state is gone.
 */
#include "server/review_feature/review_watcher.hpp"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <set>
#include <thread>

#include "core/env.hpp"
#include "core/error.hpp"
#include "core/fs_ops.hpp"
#include "core/log.hpp"
#include "git/choice.hpp"
#include "git/queries.hpp"
#include "project/project.hpp"
#include "review/cache.hpp"
#include "review/open_review.hpp"
#include "server/features.hpp"
#include "server/review_feature/reviews.hpp"
#include "server/state/server_state.hpp"
#include "server/file_watcher/inotify_watcher.hpp"

namespace zenip::server {

namespace {

constexpr std::string_view review_watch_target = "zenip::review_watcher";
constexpr auto batch_window = std::chrono::milliseconds(250);

// The watcher's thread hands paths to the gatherer through this queue.
struct PathQueue {
  std::mutex lock;
  std::condition_variable ready;
  std::deque<std::filesystem::path> paths;
  bool closed = false;  // the watcher stops: no path is waited for any more

  // The lock is released before the notice, so the woken thread need not wait for it.
  void push(std::filesystem::path path) {
    {
      std::lock_guard guard(lock);
      paths.push_back(std::move(path));
    }
    ready.notify_one();
  }
  // The next path, waiting until `deadline` at most; none once closed.
  std::optional<std::filesystem::path> pop_until(std::chrono::steady_clock::time_point deadline) {
    std::unique_lock guard(lock);
    // None means either that the deadline passed or that the queue was closed, so callers check
    // the stop flag themselves. Paths still queued at closing are not handed out.
    if (!clock::wait_until(ready, guard, deadline, [&] { return closed || !paths.empty(); }) || closed) {
      return std::nullopt;
    }
    auto path = std::move(paths.front());
    paths.pop_front();
    return path;
  }
  void close() {
    {
      std::lock_guard guard(lock);
      closed = true;
    }
    ready.notify_all();
  }
};

// What the threads share. The state is held weakly so that watching does not keep the server
// alive, while the cache is owned jointly. `watched` holds the folders last asked for and whether
// each includes its subfolders.
struct ReviewWatch {
  std::weak_ptr<ServerState> state;
  std::shared_ptr<review::ReviewCache> cache;
  PathQueue queue;
  std::mutex watcher_lock;
  std::unique_ptr<file_watcher::InotifyWatcher> watcher;
  std::map<std::filesystem::path, bool> watched;
  std::atomic<bool> stopping{false};
};

bool under(const std::filesystem::path& path, const std::filesystem::path& folder) {
  return project::path_starts_with(path, folder);
}

// Applies just the difference between the old and the desired folders. A folder whose recursive
// flag changed is in both loops: its old watch is dropped first and then set up anew.
void update_review_watches(ReviewWatch& watch) {
  auto desired = desired_review_watches(watch.cache->reviewed_repositories());
  std::lock_guard guard(watch.watcher_lock);
  for (const auto& [folder, recursive] : watch.watched) {
    auto kept = desired.find(folder);
    if (kept != desired.end() && kept->second == recursive) continue;
    try {
      watch.watcher->unwatch(folder);
    } catch (const Error&) {
    }
  }
  for (const auto& [folder, recursive] : desired) {
    auto had = watch.watched.find(folder);
    if (had != watch.watched.end() && had->second == recursive) continue;
    try {
      watch.watcher->watch(folder, recursive);
    } catch (const Error& error) {
      log::warn(review_watch_target, "cannot watch {}: {}", folder.string(), error.message());
    }
  }
  watch.watched = std::move(desired);
}

void run_refresher(std::shared_ptr<ReviewWatch> watch) {
  while (!watch->stopping && !watch->state.expired()) {
    update_review_watches(*watch);
    // Waits after the update, so the first round sets up watches for repositories already in the
    // cache.
    watch->cache->wait_for_wake();
  }
}

std::vector<review::ReviewKey> changed_review_keys(const std::shared_ptr<const git::GitChoice>& git,
                                                   review::ReviewCache& cache,
                                                   const std::vector<std::filesystem::path>& paths) {
  std::vector<review::ReviewKey> keys;
  // One signature function serves the whole batch, across its repositories.
  auto signature_of = review::state_signatures_by(git);
  for (const auto& repository : changed_repositories(*git, cache.reviewed_repositories(), paths)) {
    for (auto& key : cache.refresh_review_entries(repository.top, signature_of)) {
      keys.push_back(std::move(key));
    }
  }
  return keys;
}

void run_gatherer(std::shared_ptr<ReviewWatch> watch) {
  for (;;) {
    // The 30 second limit makes an idle gatherer look now and then whether the state is gone; a
    // timeout by itself just starts another round.
    auto first = watch->queue.pop_until(clock::steady_now() + std::chrono::seconds(30));
    if (watch->stopping || watch->state.expired()) return;
    if (!first) continue;
    // A set, since saving one file can report the same path several times.
    std::set<std::filesystem::path> pending{*first};
    // Fixed when the first path arrives and not moved by later ones, so a steady stream of changes
    // cannot hold a batch back beyond the 250 ms window.
    auto deadline = clock::steady_now() + batch_window;
    while (auto next = watch->queue.pop_until(deadline)) pending.insert(*next);
    std::vector<std::filesystem::path> batch(pending.begin(), pending.end());
    // Held through the check: the git choice reads through the state's caches.
    auto state = watch->state.lock();
    if (!state) return;
    std::vector<review::ReviewKey> keys;
    try {
      keys = changed_review_keys(state->features().git_choice.current(), *watch->cache, batch);
    } catch (const std::exception& error) {
      log::warn(review_watch_target, "cannot check the reviews again: {}", error.what());
      // A failed check ends this batch alone; the thread goes on with the next paths.
      continue;
    }
    for (const auto& key : keys) notify_review_changed(*state, key.document_id, key.page_key);
  }
}

}  // namespace

// Maps each folder to whether its subfolders are watched too. The worktree and the refs are
// watched in depth, the git folders just at their top level, which covers files directly inside
// them.
std::map<std::filesystem::path, bool> desired_review_watches(const std::vector<git::RepositoryFolders>& repositories) {
  std::map<std::filesystem::path, bool> desired;
  auto add = [&](const std::filesystem::path& folder, bool recursive) {
    std::error_code error;
    if (!fs::is_directory(folder, error)) return;
    auto [place, fresh] = desired.emplace(folder, recursive);
    // A folder asked for twice is recursive if either request was: `false` followed by `true`
    // gives `true`. In a plain clone git_dir and common_dir are usually the same folder.
    if (!fresh) place->second = place->second || recursive;
  };
  for (const auto& repository : repositories) {
    add(repository.top, true);
    add(repository.git_dir, false);
    add(repository.common_dir, false);
    add(repository.common_dir / "refs", true);
  }
  return desired;
}

// Picks the repositories in which a path matters. Git's own files count except those under objects
// and logs; worktree files count unless git ignores them. One path may affect several
// repositories, as linked worktrees share a common folder.
std::vector<git::RepositoryFolders> changed_repositories(const git::GitChoice& git,
                                                         const std::vector<git::RepositoryFolders>& repositories,
                                                         const std::vector<std::filesystem::path>& paths) {
  std::vector<git::RepositoryFolders> changed;
  for (const auto& repository : repositories) {
    bool git_change = false;
    std::vector<std::string> worktree_paths;
    for (const auto& path : paths) {
      // Tested before the worktree, because the git folder usually lies inside it and its files
      // must not be judged by the ignore rules.
      bool in_git = under(path, repository.git_dir) || under(path, repository.common_dir);
      if (in_git) {
        git_change = git_change || !(under(path, repository.common_dir / "objects") ||
                                     under(path, repository.common_dir / "logs"));
      } else if (under(path, repository.top)) {
        worktree_paths.push_back(path.lexically_relative(repository.top).generic_string());
      }
    }
    // Git is asked just when the answer is still open; a change in the git folders has already
    // settled it.
    if (!git_change && !worktree_paths.empty()) {
      std::vector<std::string> ignored;
      try {
        ignored = git::ignored_paths(git, repository.top, worktree_paths);
      } catch (const Error&) {
        // When git cannot say what is ignored, the paths count as changes: a needless refresh is
        // preferred to a missed one.
        ignored.clear();
      }
      std::set<std::string> ignored_set(ignored.begin(), ignored.end());
      for (const auto& path : worktree_paths) git_change = git_change || !ignored_set.contains(path);
    }
    if (git_change) changed.push_back(repository);
  }
  return changed;
}

struct ReviewWatcher::Threads {
  std::function<void()> stop;  // tells both threads to end, and holds what they share
  std::thread refresher;
  std::thread gatherer;
};

ReviewWatcher::ReviewWatcher(std::unique_ptr<Threads> threads) : threads_(std::move(threads)) {}

// The stop request has to come before the joins, since both threads may be asleep. Without
// threads, as when file watching could not start, there is nothing to end.
ReviewWatcher::~ReviewWatcher() {
  if (!threads_) return;
  threads_->stop();
  threads_->refresher.join();
  threads_->gatherer.join();
}

std::unique_ptr<ReviewWatcher> start_review_watcher(const std::shared_ptr<ServerState>& state) {
  auto watch = std::make_shared<ReviewWatch>();
  watch->state = state;
  watch->cache = state->reviews;
  try {
    // A raw pointer, because the watch owns the watcher and thereby this callback; a shared
    // pointer here would form a cycle and neither would be freed.
    ReviewWatch* raw = watch.get();
    watch->watcher = std::make_unique<file_watcher::InotifyWatcher>([raw](const file_watcher::FileChange& change) {
      if (!change.overflow) raw->queue.push(change.path);
    });
  } catch (const Error&) {
    log::error(review_watch_target, "file watching unavailable, reviews will not follow new commits");
    return std::make_unique<ReviewWatcher>(nullptr);
  }
  auto threads = std::make_unique<ReviewWatcher::Threads>();
  threads->stop = [watch] {
    // The flag is set before the two wake-ups, so that a thread woken by them finds it and leaves
    // its loop.
    watch->stopping = true;
    watch->queue.close();
    watch->cache->wake_watcher();
  };
  threads->refresher = std::thread(run_refresher, watch);
  threads->gatherer = std::thread(run_gatherer, watch);
  return std::make_unique<ReviewWatcher>(std::move(threads));
}

}  // namespace zenip::server
