/*
 * Marks a pull request review as done, or opens it again, through the page's `Done` property. For
 * done, the worktree's facts are gathered and the agent's line is built first, then the property
 * is written, and last the event is committed. A git error while counting changed files therefore
 * leaves the page as it was. Opening again needs neither the facts nor the event and returns after
 * the property.
 */
#include "server/review_feature/review_done.hpp"

#include "core/error.hpp"
#include "core/time.hpp"
#include "git/choice.hpp"
#include "git/queries.hpp"
#include "review/pull.hpp"
#include "server/features.hpp"
#include "server/review_feature/reviews.hpp"
#include "server/state/clock.hpp"
#include "server/state/commit.hpp"
#include "server/state/lookups.hpp"

namespace zenip::server {

namespace {

// Only 1 takes the singular: "0 files changed", "1 file changed", "2 files changed".
std::string counted(std::uint64_t count, std::string_view one, std::string_view many) {
  return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

std::string today_utc() {
  // An RFC 3339 stamp starts with the date as YYYY-MM-DD, which is ten characters.
  std::string stamp = time::to_rfc3339(server_now());
  return stamp.substr(0, 10);
}

}  // namespace

WorktreeFacts pull_worktree_facts(const git::GitChoice& choice, const std::filesystem::path& worktree,
                                  std::uint64_t number, std::string_view branch) {
  auto top = git::repository_folders(choice, worktree).top;
  // Stands outside the try, unlike the commit count: a failure here reaches the caller and stops
  // the review from being marked done.
  auto changed = git::worktree_changes(choice, top);  // untracked files included
  // A log that cannot be read counts as no commits: the count only shapes the advice.
  std::uint64_t commits = 0;
  try {
    if (!branch.starts_with('-')) {
      // The range lists commits the branch has and the pull request's ref lacks: with the ref at B
      // in A-B-C-D and the branch at D, that is 2. Nothing is fetched here, so the ref is as the
      // last fetch left it.
      commits = git::commit_log(choice, top, review::pull_request_ref(number) + ".." + std::string(branch)).size();
    }
  } catch (const Error&) {
    commits = 0;
  }
  return {changed.size(), commits};
}

std::string review_done_line(const ReviewPage& review, std::string_view page, const std::filesystem::path& worktree,
                             std::string_view branch, const WorktreeFacts& facts, const PendingReview& pending,
                             const github::PullRef& pull) {
  std::string conversation = review.conversation ? *review.conversation + " " : "";
  std::string list = counted(facts.changed_files, "file changed", "files changed") + ", " +
                     counted(facts.commits_not_on_github, "commit not on GitHub", "commits not on GitHub");
  // No pending review and one with zero comments read the same: neither is mentioned.
  bool pending_comments = pending && *pending != 0;
  if (pending_comments) {
    list += ", " + counted(*pending, "PR review comment", "PR review comments") + " not submitted (" +
            github::pull_url(pull) + ")";
  }
  std::string advice;
  // A single changed file or extra commit is enough to ask the human; the removal commands are
  // given only when both counts are zero. Pending comments do not sway this choice, they only add
  // the reminder.
  if (facts.changed_files != 0 || facts.commits_not_on_github != 0) {
    advice =
        "The worktree has changes: list them in the conversation and ask the human with a questions block whether "
        "to discard them, keep them as a patch beside the page, or keep the worktree. Clean up as they decide.";
  } else {
    advice = "Clean up: `git worktree remove " + worktree.string() + "` and `git branch -D " + std::string(branch) +
             "`, then say so in the conversation.";
  }
  std::string reminder =
      pending_comments ? " Remind the human of their pending review on GitHub, with its link; submitting it is theirs."
                       : "";
  return "- " + conversation + "review of page " + std::string(page) + " marked done: worktree " +
         worktree.string() + ", " + list + ". " + advice + reminder;
}

void handle_review_done(ServerState& state, std::string_view document, std::string_view page, bool done) {
  auto found = review_of_page(state, document, page);
  const auto& review = found.review;
  if (review.kind != ReviewKind::pull || !review.pull) {
    throw Error(std::string(page) + " reviews no pull request; only such a review is marked done");
  }
  std::string line;
  if (done) {
    if (!review.repo) throw Error(std::string(page) + " names no Repo");
    // The fallback is the name `prepare_pull_worktree` gives its branch: pull request 12 has
    // `pr-12`.
    std::string branch = review.branch.value_or("pr-" + std::to_string(review.pull->number));
    auto facts = pull_worktree_facts(*state.features().git_choice.current(), *review.repo, review.pull->number, branch);
    // The pending review on GitHub is asked for by the GitHub comment methods, which
    // are not part of this build: no pending review is named.
    line = review_done_line(review, page, *review.repo, branch, facts, std::nullopt, *review.pull);
  }
  std::optional<std::string> value;
  // An empty value removes the property, which opens the review again.
  if (done) value = today_utc();
  write_review_property(state, found.document_id, page, "Done", value);
  if (!done) return;
  std::optional<std::string> session;
  // The event goes to the document's session; without one it is pushed with no session.
  if (auto copy = find_document_copy(state, found.document_id)) session = copy->session_id;
  std::optional<std::string> conversation;
  if (review.conversation) {
    // The event names the conversation only when it exists and is no draft.
    if (auto thread = comment_by_id(state, *review.conversation);
        thread && thread->status != model::CommentStatus::pending) {
      conversation = thread->id;
    }
  }
  commit_state_events(state, [&](Store&, ChangeList& changes) {
    changes.push(session, found.document_id, model::PullReviewDone{std::string(page), conversation, line});
  });
}

}  // namespace zenip::server
