#pragma once
// `review.diff`: the pages' reading of a review. It answers at once with the review as
// it is and, when due, starts background work on threads of its own that keep it
// current: a refresh of an open pull request review from GitHub (at most one per
// repository per ZENIP_PULL_REFRESH_MS, default 300 s), and a recheck of the review's
// repository (at most one per page every 5 s). What they find reaches the pages as
// `review_changed`; their failures go to standard error as "zenip: " and the text.
#include <filesystem>
#include <memory>
#include <string_view>

#include "model/reviews/review_scope.hpp"
#include "github/pull_ref.hpp"

namespace zenip::server {

class ServerState;

model::ReviewScope handle_review_diff(const std::shared_ptr<ServerState>& state, std::string_view document,
                               std::string_view page);

// The pages of reviews of the root whose repository changed, told with review_changed.
void announce_changed_reviews(ServerState& state, const std::filesystem::path& root);

// Moves the worktree on to the fetched pull request head (when clean), then tells the
// pages whose review changed.
void refresh_pull_review(ServerState& state, const std::filesystem::path& root, const github::PullRef& pull,
                         const std::string& branch, const std::string& base, const std::string& document_id,
                         const std::string& page);

}  // namespace zenip::server
