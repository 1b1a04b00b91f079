#pragma once
// `message.block_update`: the human edits a live block of a conversation's message in
// the page (an HTTP request, a view, a plugin's block). The message lives in the
// store, so the whole update runs under the state lock: the block is found, the
// human's text merged with what changed in it since the page read it, written back
// between the block's fences, and the change announced with `comment_updated`.
#include <string>

#include "model/conversations/comment_params.hpp"

namespace zenip::server {

class ServerState;

// The block's new text as written.
std::string handle_message_block_update(ServerState& state, const model::MessageBlockUpdateParams& params);

}  // namespace zenip::server
