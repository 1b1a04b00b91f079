#pragma once
// `message.block_update`: the human edits a live block of a conversation's message in
// the page (an HTTP request, a view, a plugin's block). The message lives in the
// store, so the whole update runs under the state lock: the block is found, the
// human's text merged with what changed in it since the page read it, written back
// between the block's fences, and the change announced with `comment_updated`.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "model/comment_params.hpp"

namespace zenip::server {

class ServerState;

// One fenced block of a message: its info word, its lines between the fences with
// the fence's indentation taken off (joined with "\n", no final newline), the index of
// its opening and closing fence line, and the fence's indentation.
struct MessageBlock {
  std::string info;
  std::string text;
  std::size_t open = 0;
  std::size_t close = 0;
  std::string indent;
};
std::vector<MessageBlock> message_fenced_blocks(std::string_view body);
// The body with the block's inner lines replaced by `text`'s, indented like the fence.
std::string replace_message_block(std::string_view body, const MessageBlock& block, std::string_view text);

// The block's new text as written.
std::string handle_message_block_update(ServerState& state, const model::MessageBlockUpdateParams& params);

}  // namespace zenip::server
