#pragma once
// A review of a colleague's pull request starts from a link to it and keeps the local
// clone in step with it: the pull request's head is fetched into the system's own ref
// refs/zenip/pull/<n>, the review learns whether that head moved (and whether by a
// rewrite rather than new commits), and a clean worktree on the review's branch is
// moved forward onto it when that loses nothing.
//
// Everything here blocks the calling thread while gh or git runs; the server calls it
// from its blocking pool or a background thread.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "git/choice.hpp"
#include "github/pull_ref.hpp"

namespace zenip::review {

struct PullRequestSummary {
  github::PullRef pull;  // as the link names it
  std::string title;
  std::string base;  // the base branch's name
  std::string head;  // the head branch's name
};

// Reads the text as a pull request link (also inside a markdown link, or owner/name#n)
// and asks `gh pr view <url> --json number,title,baseRefName,headRefName`. Fails
// "{} is no link to a pull request" before gh starts, "gh could not be started: …",
// "gh did not answer in time", "gh pr view {}: {}" (gh's error output), "gh answered
// with no JSON", or "gh named no {} for {}" (member, address).
PullRequestSummary pull_request_of_link(std::string_view text);

// "refs/zenip/pull/<n>": written only by fetch_pull_request_refs.
std::string pull_request_ref(std::uint64_t number);

// One fetch from origin of +refs/pull/<n>/head into the pull request's ref and of
// +refs/heads/<branch> into refs/remotes/origin/<branch>. No git program: that error
// unchanged; any other failure "git fetch of pull request #{} failed: {}".
void fetch_pull_request_refs(const git::GitChoice& choice, const std::filesystem::path& folder,
                             std::uint64_t number, std::string_view branch);

struct HeadChange {
  std::string head;        // the commit the pull request's ref names now
  bool rewritten = false;  // the commit last reviewed is no ancestor of it
  bool operator==(const HeadChange&) const = default;
};

// None when the ref does not resolve (or git fails) or still names the last reviewed
// commit. Never fails.
std::optional<HeadChange> pull_request_head_change(const git::GitChoice& choice, const std::filesystem::path& folder,
                                                   std::uint64_t number, std::string_view last_reviewed);

// Fetches (a leading "origin/" of the branch dropped), then fast-forwards the worktree
// branch onto the new head, but only when the folder is on that branch, has no
// uncommitted change, and the branch's commit is an ancestor of the new head; in every
// other case nothing changes and nothing fails. "{} is no commit" for a worktree branch
// that begins with "-"; fetch, resolve and merge errors are passed on.
void follow_pull_request_head(const git::GitChoice& choice, const std::filesystem::path& folder,
                              std::uint64_t number, std::string_view worktree_branch, std::string_view branch);

}  // namespace zenip::review
