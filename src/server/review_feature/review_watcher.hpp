#pragma once
// The review watcher: follows the repositories of the reviews in the review cache on
// disk, so open review pages follow new commits and worktree edits. It watches each
// reviewed repository's worktree (recursively), its git folders, and the "refs" folder
// of its common git folder; changes are gathered for 250 ms, then the reviews of the
// repositories they concern are checked again on a thread of their own, and every
// review whose state signature changed gets `review_changed`. Changes under "objects"
// and "logs" of the git folder, and ignored worktree files, change nothing.
//
// The watched folders follow the cache: a review of a repository new to the cache
// wakes the watcher at once; others are looked at every 30 seconds.
#include <filesystem>
#include <map>
#include <memory>
#include <vector>

#include "git/choice.hpp"
#include "git/repository.hpp"

namespace zenip::server {

class ServerState;

// The running watcher. Its threads end, and are waited for, when it goes: a server
// that stopped leaves none of them reading its state or the disk (a test's disk that
// is gone with the test).
class ReviewWatcher {
 public:
  struct Threads;
  explicit ReviewWatcher(std::unique_ptr<Threads> threads);
  ~ReviewWatcher();
  ReviewWatcher(const ReviewWatcher&) = delete;
  ReviewWatcher& operator=(const ReviewWatcher&) = delete;

 private:
  std::unique_ptr<Threads> threads_;
};

// Starts the watcher, for the server to hold as long as it runs. Without inotify it
// logs "file watching unavailable, reviews will not follow new commits" and answers
// a watcher that does nothing.
std::unique_ptr<ReviewWatcher> start_review_watcher(const std::shared_ptr<ServerState>& state);

// The folders to watch: top (recursive), git folder, common git folder, refs
// (recursive); only existing folders, flags of a repeated folder joined.
std::map<std::filesystem::path, bool> desired_review_watches(const std::vector<git::RepositoryFolders>& repositories);

// The repositories that changed paths concern: a path in a git folder (but not in
// objects or logs), or a worktree path that git does not ignore (asked by `git`).
std::vector<git::RepositoryFolders> changed_repositories(const git::GitChoice& git,
                                                         const std::vector<git::RepositoryFolders>& repositories,
                                                         const std::vector<std::filesystem::path>& paths);

}  // namespace zenip::server
