#pragma once
// The human's comments in their own pending GitHub review of a reviewed pull request:
// `review.github_draft` sends a message of the review's conversation at the lines it
// points at, `review.github_comment` sends a new comment and keeps it in the conversation, `review.github_remove` takes one back while the review is pending, and
// `review.github_preview` shows beforehand what GitHub would get. GitHub first, then
// the record: a `GithubDraft` is stored only for a comment GitHub accepted.
//
// Each runs gh and git: call them on the blocking pool. The state lock is held only to
// find, copy and commit.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <utility>
#include <string>
#include <string_view>

#include "github/pull_ref.hpp"
#include "model/reviews/github_results.hpp"
#include "model/questions/question.hpp"
#include "model/reviews/review_params.hpp"
#include "server/review_pages/review_pages.hpp"

namespace zenip::server {

// What the comments on their way to GitHub hold, one per server (its Features): the
// (thread, message) pairs being sent right now (a second request for the same message
// waits for no GitHub call; it is refused as a duplicate), and one lock per pull
// request, held while a comment is sent (two at once would both find no pending review
// and both start one).
struct PendingComments {
  std::mutex sending_mutex;
  std::set<std::pair<std::string, std::string>> sending;
  std::mutex pulls_mutex;
  std::map<std::pair<std::string, std::uint64_t>, std::shared_ptr<std::mutex>> pulls;
};

class ServerState;

struct OpenPullReview {
  std::string document_id;
  ReviewPage review;
  github::PullRef pull;
};
// "{} reviews no pull request" / "the review of {} is done" (the page key as given).
OpenPullReview open_pull_review(ServerState& state, std::string_view document, std::string_view page);

model::GithubDraft handle_review_github_draft(ServerState& state, const model::PullParams& params);
// A comment written for GitHub at `place`: sent, then kept in the review's conversation
// as the human's reply (a failing reply takes it back out of the pending review).
model::GithubDraft handle_review_github_comment(ServerState& state, const model::PullParams& params);
void handle_review_github_remove(ServerState& state, const model::PullParams& params);
model::GithubPreview handle_review_github_preview(ServerState& state, const model::PullParams& params);

}  // namespace zenip::server
