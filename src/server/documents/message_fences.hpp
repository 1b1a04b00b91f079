#pragma once
// The fenced blocks of a message's text, as `message.blocks` numbers them and
// `message.block_update` rewrites them: a fence of three or more backticks or tildes,
// indented or not, up to the first closing fence of its kind.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zenip::server {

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

}  // namespace zenip::server
