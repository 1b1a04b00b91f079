#pragma once
// `review.submit_page`: the human submits a branch review page. The page's pending
// comments become messages of the review's one conversation (made when the page names
// no usable one), optionally opened by a verdict and a summary; one
// `branch_review_submitted` tells the agent what to answer, and the page records the
// conversation and the reviewed commit. Pull request reviews give their verdict on
// GitHub instead.
#include "model/conversations/comment_params.hpp"
#include "model/reviews/submit_params.hpp"

namespace zenip::server {

class ServerState;

// The review's conversation and its address. When the conversation is committed but
// the page's `Conversation` or `Reviewed` cannot be written, the answer still succeeds
// (a retry would add a second summary) and `hint` says what is not written.
model::CommentResult handle_review_submit_page(ServerState& state, const model::SubmitParams& params);

}  // namespace zenip::server
