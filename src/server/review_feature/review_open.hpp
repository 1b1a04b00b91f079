#pragma once
// `review.open`: writes a new review page into a book, for a branch of a local
// repository or for a colleague's pull request, which first gets a worktree of its
// own in the reviewer's clone (.claude/worktrees/pr-<n>, branch pr-<n>).
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "git/choice.hpp"
#include "model/reviews/review_results.hpp"
#include "review/pull.hpp"
#include "model/reviews/review_params.hpp"

namespace zenip::server {

class ServerState;

// The whole method: the pull request looked up first when `pr` is given.
model::ReviewOpenResult handle_review_open(ServerState& state, const model::ReviewParams& params);

// A value as written after a front matter key: double-quoted (backslashes and quotes
// escaped, line breaks written as \n and \r) when it would read otherwise bare.
std::string quote_front_matter_value(std::string_view text);

struct BranchScope {
  std::filesystem::path repo;
  std::string branch;
  std::string base;
};
BranchScope branch_review_scope(const git::GitChoice& choice, const std::filesystem::path& folder,
                                const std::optional<std::string>& branch, const std::optional<std::string>& base);

struct PullWorktree {
  std::filesystem::path folder;
  std::string branch;
};
PullWorktree prepare_pull_worktree(const git::GitChoice& choice, const std::filesystem::path& folder,
                                   const review::PullRequestSummary& details);

std::string default_review_title(const std::optional<review::PullRequestSummary>& pull, std::string_view branch);

}  // namespace zenip::server
