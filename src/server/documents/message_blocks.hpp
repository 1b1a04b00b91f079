#pragma once
// `message.blocks`: the live blocks of a conversation's message (a view, a queue, an
// embed, a setup step, a plugin's block), filled as a page fills its own, for the page
// that shows the conversation. It only reads: nothing is saved, no event.
#include <vector>

#include "model/documents/embed_params.hpp"
#include "model/documents/live_results.hpp"

namespace zenip::server {

class ServerState;

using model::LiveMessageBlock;

// Fails "unknown comment `c`", "`c` has no message `m`" or "unknown document `d`".
std::vector<LiveMessageBlock> handle_message_blocks(ServerState& state, const model::MessageBlocksParams& params);

// `message.render`: the message's text as the pages draw a page's, in its order: a
// piece of Markdown as the renderer's sanitized `html`, and in the place of each
// fenced block that is a live block or a questions block its `fence` (its index among
// the message's fenced blocks, the numbering of `message.blocks` and
// `message.block_update`), `lang` and `source`, which the page fills with that block.
// Fails as `message.blocks` does.
model::RenderedMessage handle_message_render(ServerState& state, const model::MessageBlocksParams& params);

}  // namespace zenip::server
