#pragma once
// Embed blocks of pages and messages: `embed.fill` cuts the part of another page an
// embed names out of that page, fills its live blocks (one level deep) and hands the
// page everything it needs to show it; `embed.target` gives the `src` an embed needs for
// a block the human picked, writing an id marker into that block's page first when the
// block has only a positional key.
//
// Filling only reads: refusals are data (`error` in the block's `data`), never errors.
#include <optional>
#include <string>
#include <string_view>

#include <memory>

#include "book/book.hpp"
#include "model/documents/document.hpp"
#include "model/documents/embed_params.hpp"
#include "model/shared/plugin.hpp"

namespace zenip::server {

class ServerState;

// Fills the record of one embed block (its `source` the block's text): `diagnostics`
// from checking the text, `data` as far as the reference resolves. `page`: the page that
// holds the block (relative targets start from its folder); none in a message. `nested`:
// the block stands inside an embedded part and is resolved but not expanded.
void fill_embed_block(model::PluginRender& block, ServerState& state, std::string_view document,
                      const std::optional<std::string>& page, bool nested);

struct BookRenderShared;

// The open document and its loaded book, looked up once for all the embeds of one fill
// (the embedded parts' own blocks included).
struct EmbedSource {
  model::Document document{};
  std::shared_ptr<const book::Book> book{};
  // What rendering the embedded pages reads of the book, made on the first embed.
  mutable std::shared_ptr<const BookRenderShared> rendering{};
};
// None when no open document has that id or path.
std::optional<EmbedSource> embed_source_of(ServerState& state, std::string_view document);
// The same with the document and book found already (none: "no_document").
void fill_embed_block(model::PluginRender& block, ServerState& state, const std::optional<EmbedSource>& source,
                      const std::optional<std::string>& page, bool nested);

// `embed.fill`: a fresh embed record for `source`, filled.
model::PluginRender handle_embed_fill(ServerState& state, const model::EmbedFillParams& params);

// `embed.target`: the `src` for block `block` of page `page`, relative to page `from`'s
// folder (the book's folder when the book has no such page). Fails "unknown document
// `d`", "no page `p` in the book", "the page `p` does not read", "`p` has no block `b`".
std::string handle_embed_target(ServerState& state, const model::EmbedTargetParams& params);

}  // namespace zenip::server
