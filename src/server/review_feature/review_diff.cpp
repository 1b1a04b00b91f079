/*
 * Answers with a review's diff as it stands and starts detached threads that bring the cached
 * state up to date. One kind of thread moves a pull request's worktree on and reloads its GitHub
 * threads, the other only compares the repository's signatures with the cached entries. Both end
 * by notifying the pages concerned, which is how a page learns that its answer is out of date.
 */
#include "server/review_feature/review_diff.hpp"

#include <algorithm>
#include <cstdio>
#include <system_error>
#include <thread>

#include "core/error.hpp"
#include "git/choice.hpp"
#include "git/missing.hpp"
#include "git/queries.hpp"
#include "server/features.hpp"
#include "server/review_feature/github_reviews.hpp"
#include "review/cache.hpp"
#include "review/open_review.hpp"
#include "review/pull.hpp"
#include "server/review_feature/reviews.hpp"
#include "server/state/server_state.hpp"

namespace zenip::server {

namespace {

void report_background_failure(const Error& error) {
  std::string line = "zenip: " + error.message() + "\n";
  std::fputs(line.c_str(), stderr);
}

// Fetches the pull request's head and the base, and moves the review's clean worktree
// forward onto a head that extends it.
void update_pull_worktree(const git::GitChoice& choice, const std::filesystem::path& worktree, std::uint64_t number,
                          const std::string& branch, const std::string& base) {
  auto top = git::repository_folders(choice, worktree).top;
  review::follow_pull_request_head(choice, top, number, branch, base);
}

// Several checks of one refresh can name the same page; this keeps it to one notification.
void add_once(std::vector<review::ReviewKey>& keys, review::ReviewKey key) {
  if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(std::move(key));
}

// Nobody waits for the detached thread, so `work` must own what it uses. That is why callers
// capture by value and hold the state by its shared pointer.
template <class Work>
void start_background(Work work) {
  try {
    std::thread(std::move(work)).detach();
  } catch (const std::system_error&) {
    // The answer needs nothing of the background work: the next request tries again.
  }
}

}  // namespace

void announce_changed_reviews(ServerState& state, const std::filesystem::path& root) {
  auto signatures = review::state_signatures_by(state.features().git_choice.current());
  for (const auto& key : state.reviews->refresh_review_entries(root, signatures)) {
    notify_review_changed(state, key.document_id, key.page_key);
  }
}

void refresh_pull_review(ServerState& state, const std::filesystem::path& root, const github::PullRef& pull,
                         const std::string& branch, const std::string& base, const std::string& document_id,
                         const std::string& page) {
  auto git = state.features().git_choice.current();
  bool no_git = false;
  // The worktree moves before the signatures are taken, so that they see the new head. A failure
  // here is only reported: entries and GitHub threads are still refreshed.
  try {
    update_pull_worktree(*git, root, pull.number, branch, base);
  } catch (const Error& error) {
    report_background_failure(error);
    no_git = git::is_git_missing(error);
  }
  auto keys = state.reviews->refresh_review_entries(root, review::state_signatures_by(git));
  // Called with false as well, so the folder's mark follows the latest attempt and not just the
  // failures.
  if (state.reviews->mark_folder_without_git(root, no_git)) add_once(keys, {document_id, page});
  if (refresh_github_threads(state, root, pull)) add_once(keys, {document_id, page});
  for (const auto& key : keys) notify_review_changed(state, key.document_id, key.page_key);
}

model::ReviewScope handle_review_diff(const std::shared_ptr<ServerState>& state, std::string_view document,
                               std::string_view page) {
  DiffState diff = review_diff_state(*state, document, page);
  const auto& review = diff.page.review;
  const std::filesystem::path root = diff.scope->root;
  // The due check stands last, so it is asked only for an open pull request review.
  if (review.kind == ReviewKind::pull && review.pull && !review.done && state->reviews->pull_check_due(root)) {
    std::string branch = diff.scope->branch.name;
    std::string base = diff.scope->base.name;
    // `page` is a view into the request and may be gone when the thread runs, hence the string
    // copy.
    start_background([state, root, pull = *review.pull, branch, base, id = diff.page.document_id,
                      key = std::string(page)] { refresh_pull_review(*state, root, pull, branch, base, id, key); });
  }
  // Applies to branch reviews too, and may start a second thread beside the refresh above.
  if (auto due = state->reviews->review_entry_due({diff.page.document_id, std::string(page)})) {
    start_background([state, folder = *due] { announce_changed_reviews(*state, folder); });
  }
  return diff_state_scope(diff);
}

}  // namespace zenip::server
