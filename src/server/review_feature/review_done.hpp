#pragma once
// `review.done`: the human is through with a colleague's pull request. The page gets
// today's date as `Done` (which stops the refreshes from GitHub) and the agent gets one
// line (`pull_review_done`) saying what is left in the review's worktree and what to
// clean up. With done false the review opens again (`Done` removed, no event).
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "git/choice.hpp"
#include "github/pull_ref.hpp"
#include "server/review_pages/review_pages.hpp"

namespace zenip::server {

class ServerState;

void handle_review_done(ServerState& state, std::string_view document, std::string_view page, bool done);

struct WorktreeFacts {
  std::uint64_t changed_files = 0;
  std::uint64_t commits_not_on_github = 0;
};
WorktreeFacts pull_worktree_facts(const git::GitChoice& choice, const std::filesystem::path& worktree,
                                  std::uint64_t number, std::string_view branch);

// The viewer's pending review on GitHub: its comment count, when there is one.
using PendingReview = std::optional<std::uint64_t>;

std::string review_done_line(const ReviewPage& review, std::string_view page, const std::filesystem::path& worktree,
                             std::string_view branch, const WorktreeFacts& facts, const PendingReview& pending,
                             const github::PullRef& pull);

}  // namespace zenip::server
