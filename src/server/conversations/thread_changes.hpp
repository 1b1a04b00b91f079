#pragma once
// Changes of a whole thread: resolving and reopening it, its flags, its pages, its
// title, editing a message, and taking back a pending thread.
//
// Every handler checks first and changes after: lookups take the state lock briefly
// and work on copies, books load and pages render with the lock released, and the
// change with its events happens in one hold that ends in the commit step
// (commit.hpp). A failure leaves the store as it was and queues no event. Threads,
// replies and attachments are found by exact id. Handlers that read books run on the
// blocking pool.
#include <optional>
#include <string>
#include <string_view>

#include "model/conversations/comment_params.hpp"

namespace zenip::server {

class ServerState;

// Resolves (true) or reopens (false); a pending thread is refused.
model::CommentResult handle_comment_resolve(ServerState& state, std::string_view thread_id, bool resolve);
// `at` given: nothing changes; the thread with a hint that places are not resolved alone.
model::CommentResult ignore_resolve_at(ServerState& state, std::string_view thread_id);
model::CommentResult handle_comment_auto_resolve(ServerState& state, std::string_view thread_id, bool on);
model::CommentResult handle_comment_check_ins(ServerState& state, std::string_view thread_id, bool on);
model::CommentResult handle_comment_favorite(ServerState& state, std::string_view thread_id, bool favorite);
model::CommentResult handle_comment_context(ServerState& state, const model::CommentContextParams& params);
model::CommentResult handle_comment_edit(ServerState& state, const model::CommentEditParams& params);
model::CommentResult handle_comment_title(ServerState& state, std::string_view thread_id,
                                   const std::optional<std::string>& title);
// Takes back a pending thread; answers the removed thread.
model::Comment handle_comment_discard(ServerState& state, std::string_view thread_id);

}  // namespace zenip::server
