/*
 * Asks gh for a pull request's title and branches, and uses git to fetch its head and move a
 * checkout onto it. The local ref named by pull_request_ref links the functions:
 * fetch_pull_request_refs writes it, while pull_request_head_change and follow_pull_request_head
 * resolve it. pull_request_head_change does not fetch, so it sees the head as of the last fetch.
 * The small helpers turn a failed git question into an answer that leaves the checkout as it is.
 */
#include "review/pull.hpp"

#include "core/error.hpp"
#include "core/json.hpp"
#include "core/text.hpp"
#include "git/missing.hpp"
#include "git/run.hpp"
#include "git/queries.hpp"
#include "git/worktrees.hpp"
#include "github/gh_runner.hpp"

namespace zenip::review {

namespace {

// A member that is absent or no string, such as null, is an error; an empty string is passed on.
std::string summary_text(const json::object& object, std::string_view member, const std::string& url) {
  auto found = object.find(member);
  if (found == object.end() || !found->value().is_string()) {
    throw Error("gh named no " + std::string(member) + " for " + url);
  }
  return std::string(found->value().get_string());
}

std::optional<std::string> commit_of(const git::GitChoice& choice, const std::filesystem::path& folder,
                                     std::string_view revision) {
  try {
    return git::resolve_commit(choice, folder, revision);
  } catch (const Error&) {
    return std::nullopt;
  }
}

// False is the cautious answer for both callers: follow_pull_request_head then leaves the checkout
// alone, and pull_request_head_change reports a rewrite.
bool is_ancestor_or_fails(const git::GitChoice& choice, const std::filesystem::path& folder, std::string_view a,
                          std::string_view b) {
  try {
    return git::is_ancestor(choice, folder, a, b);
  } catch (const Error&) {
    return false;  // a question that fails counts as no ancestry
  }
}

// None equals no branch name, so a failure here ends follow_pull_request_head before anything
// moves.
std::optional<std::string> branch_or_none(const git::GitChoice& choice, const std::filesystem::path& folder) {
  try {
    return git::current_branch(choice, folder);
  } catch (const Error&) {
    return std::nullopt;
  }
}

}  // namespace

PullRequestSummary pull_request_of_link(std::string_view text) {
  auto pull = github::parse_pull_reference(text);
  if (!pull) throw Error(std::string(text) + " is no link to a pull request");
  // The address is built from the parsed reference, so gh never receives the surrounding text,
  // such as a markdown link.
  const std::string url = github::pull_url(*pull);
  auto result = github::run_gh({"pr", "view", url, "--json", "number,title,baseRefName,headRefName"});
  if (result.timed_out) throw Error("gh did not answer in time");
  if (result.exit_code != 0) {
    throw Error("gh pr view " + url + ": " + std::string(text::trim(text::from_utf8_lossy(result.stderr_text))));
  }
  json::value answer;
  try {
    answer = json::parse(result.stdout_text);
  } catch (const Error& error) {
    throw Error("gh answered with no JSON", error);
  }
  // Valid JSON can still be a list or a number, on which as_object could not be used.
  if (!answer.is_object()) throw Error("gh answered with no JSON");
  const auto& object = answer.as_object();
  // The number is the link's own: gh is asked for it but not believed over the link.
  PullRequestSummary summary{*pull, {}, {}, {}};
  summary.title = summary_text(object, "title", url);
  summary.base = summary_text(object, "baseRefName", url);
  summary.head = summary_text(object, "headRefName", url);
  return summary;
}

std::string pull_request_ref(std::uint64_t number) { return "refs/zenip/pull/" + std::to_string(number); }

void fetch_pull_request_refs(const git::GitChoice& choice, const std::filesystem::path& folder,
                             std::uint64_t number, std::string_view branch) {
  const std::string name(branch);
  try {
    // The leading "+" lets git replace a ref by a commit that does not descend from the old one,
    // as after a force push; without it such an update is refused. For number 12 and branch main,
    // the first pair is "+refs/pull/12/head:refs/zenip/pull/12".
    git::git_fetch(choice, folder, "origin",
                   {"+refs/pull/" + std::to_string(number) + "/head:" + pull_request_ref(number),
                    "+refs/heads/" + name + ":refs/remotes/origin/" + name});
  } catch (const Error& error) {
    // Tested before wrapping, so that callers still receive these errors with their own type and
    // text.
    if (git::passes_through(error)) throw;
    throw Error("git fetch of pull request #" + std::to_string(number) + " failed: " + error.message());
  }
}

std::optional<HeadChange> pull_request_head_change(const git::GitChoice& choice, const std::filesystem::path& folder,
                                                   std::uint64_t number, std::string_view last_reviewed) {
  auto head = commit_of(choice, folder, pull_request_ref(number));
  if (!head || *head == last_reviewed) return std::nullopt;
  // The order of the arguments matters: new commits on top of the reviewed one make it an ancestor
  // of the head, so `rewritten` is false; an amended commit does not, so it is true.
  const bool extended = is_ancestor_or_fails(choice, folder, last_reviewed, *head);
  return HeadChange{*head, !extended};
}

void follow_pull_request_head(const git::GitChoice& choice, const std::filesystem::path& folder,
                              std::uint64_t number, std::string_view worktree_branch, std::string_view branch) {
  // The fetch puts refs/heads/ before the name, so "origin/main" has to become "main".
  if (branch.starts_with("origin/")) branch.remove_prefix(7);
  fetch_pull_request_refs(choice, folder, number, branch);
  // Has to follow the fetch, or the ref would still name the earlier head.
  const std::string head = git::resolve_commit(choice, folder, pull_request_ref(number));
  if (worktree_branch.starts_with('-')) throw Error(std::string(worktree_branch) + " is no commit");
  const std::string reviewed = git::resolve_commit(choice, folder, worktree_branch);
  if (head == reviewed) return;
  // Only the review's own checkout moves, only when it holds nothing uncommitted and
  // only forward: the human's local commits and edits are never overwritten.
  if (branch_or_none(choice, folder) != worktree_branch) return;
  if (!git::worktree_changes(choice, folder).empty()) return;
  // `reviewed` is the commit checked out here only because the branch test above passed. If the
  // branch has commits of its own, it is no ancestor of the head and stays where it is.
  if (!is_ancestor_or_fails(choice, folder, reviewed, head)) return;
  git::git_fast_forward(choice, folder, head);
}

}  // namespace zenip::review
