#pragma once
// Starting a conversation: a new thread with its first message (`comment.add`).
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

model::CommentResult handle_comment_add(ServerState& state, const model::CommentAddParams& params);

}  // namespace zenip::server
