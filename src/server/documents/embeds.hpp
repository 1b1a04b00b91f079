#pragma once
// Embed blocks written into messages: the `embed` fenced blocks that show a block of a
// book page below a comment or reply. The block they name must keep being found after
// its page changes, so a block named only by its key gets an explicit id marker
// ("<!-- zenip: id ... -->") written into its page first.
//
// The state lock is held only to copy the document; books are loaded, pages rendered
// and files written outside it.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/documents/document.hpp"
#include "model/pages/page.hpp"
#include "model/conversations/comment_params.hpp"

namespace zenip::server {

class ServerState;

struct EmbedText {
  std::string text;                // the embed blocks, an empty line between two
  std::vector<std::string> pages;  // the embedded pages' ids, each once, first use first
  bool operator==(const EmbedText&) const = default;
};

// The embed blocks for `embeds` in the document's book, each "```embed", "src: " with
// the page file relative to the book's folder, "#" and the block's id, "mode: read"
// for a read-only one, and "```". No embeds read nothing. Fails "no page `p` in the
// book to embed", "the page `p` does not read", "name the block to embed, `--embed
// p#<id or key>`" or "`p` has no block, key or heading `b`, `zenip page show d p`
// lists them"; the first failure ends the call, markers written before it stay.
EmbedText embed_block_text(ServerState& state, const model::Document& document, const std::vector<model::EmbedInput>& embeds,
                           bool agent_author);

// The explicit id of the block at `index` of the rendered page `view` (page `page_id`
// of the document), writing a marker into the page file when it has none: from an
// agent replaced atomically and silently, from the human merged with edits made since
// and announced as `page_edited`. None when a marker would split a list from the list
// before it. Fails with the document's, page's, read's or write's error.
std::optional<std::string> ensure_block_id(ServerState& state, std::string_view document_id, std::string_view page_id,
                                           const model::PageView& view, std::size_t index, bool agent_author);

// The id an embed writes after "#" for the block `name` finds in the rendered page:
// the name itself for an explicit id, a heading's section or a block no marker can be
// given, else the id `ensure_block_id` gives the block.
std::string embed_block_id(ServerState& state, std::string_view document_id, const model::PageView& view,
                           std::string_view name, bool agent_author);

// `text` with the id marker for the block whose first line is `first_line` (from 0):
// a zenip directive comment just above the block gains ", id <id>"; else the line
// "<!-- zenip: id <id> -->" goes in before the block (at the end past the last line).
std::string insert_block_id(std::string_view text, std::size_t first_line, std::string_view id);

}  // namespace zenip::server
