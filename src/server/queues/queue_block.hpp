#pragma once
// Queue blocks: a block of a page whose lines name a queue (`name: merge`) and maybe
// an agent to mark (`mark: @alex`). The server fills the block's data with the live
// queue of the document's session, for the pages to draw: {name, mark, queue}, the
// queue null when the document has no session or the session no such queue. A block
// without a name gets the error "name the queue, `name: merge`" and no data.
#include <optional>
#include <string>
#include <string_view>

#include "model/pages/page.hpp"
#include "model/shared/plugin.hpp"

namespace zenip::server {

class ServerState;

// The value of the `mark` line with its leading at signs removed; none without one.
std::optional<std::string> queue_mark(std::string_view text);

// Fills one queue block; takes the state lock only to copy the queue.
void render_queue_block(ServerState& state, model::PluginRender& block, std::string_view document_id);

// Every queue block of a rendered page.
void fill_queue_blocks(ServerState& state, model::PageView& page);

}  // namespace zenip::server
