#pragma once
// Reading conversations back: listing threads, marking them seen, and writing them
// out as review notes (`comment.list`, `comment.seen`, `comment.export`).
//
// Every handler checks first and changes after: lookups take the state lock briefly
// and work on copies, books load and pages render with the lock released, and the
// change with its events happens in one hold that ends in the commit step
// (commit.hpp). A failure leaves the store as it was and queues no event. Threads,
// replies and attachments are found by exact id. Handlers that read books run on the
// blocking pool.
#include <string>
#include <vector>

#include "model/conversations/comment_params.hpp"

namespace zenip::server {

class ServerState;

// The threads `comment.list` answers, written straight to their compact JSON text under
// the state lock: a large document's threads are written once, where copying them first
// cost more than the writing (about three times the writer in all) and held the lock
// longer.
std::string comment_list_text(ServerState& state, const model::CommentListParams& params);
std::vector<model::Seen> handle_comment_seen(ServerState& state, const model::CommentSeenParams& params);
model::ExportResult handle_comment_export(ServerState& state, const model::ExportParams& params);


}  // namespace zenip::server
