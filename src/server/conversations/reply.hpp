#pragma once
// Answering in a conversation: a reply added to a thread (`comment.reply`).
//
// Every handler checks first and changes after: lookups take the state lock briefly
// and work on copies, books load and pages render with the lock released, and the
// change with its events happens in one hold that ends in the commit step
// (commit.hpp). A failure leaves the store as it was and queues no event. Threads,
// replies and attachments are found by exact id. Handlers that read books run on the
// blocking pool.

#include "model/conversations/comment_params.hpp"

namespace zenip::server {

class ServerState;

// `for_github`: the human's comment that also went into their pending GitHub review;
// it is addressed to no agent and pushed to none.
model::CommentResult handle_comment_reply(ServerState& state, const model::CommentReplyParams& params,
                                          bool for_github = false);

}  // namespace zenip::server
