/*
 * Turns the reference in an embed block into JSON `data` holding a part of another page, and in
 * the other direction makes the `src` text for a picked block. Filling goes in a fixed order:
 * check the text, find the document and book, resolve the reference by rendering the target page,
 * cut the part out of it, fill its live blocks, serialize. Each step that refuses writes an
 * `error` code into `data` and returns, while making a `src` throws instead. One `EmbedSource`
 * carries the document, the book and the shared render data into the blocks of the embedded part,
 * so they are not looked up again.
 */
#include "server/documents/embed_fill.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <set>

#include "book/block_refs.hpp"
#include "book/book_cache.hpp"
#include "book/link_move.hpp"
#include "core/error.hpp"
#include "core/record.hpp"
#include "render/embed_reference.hpp"
#include "render/embed_target.hpp"
#include "server/documents/embeds.hpp"
#include "server/documents/live_blocks.hpp"
#include "server/documents/page_rendering.hpp"
#include "server/features.hpp"
#include "server/state/errors.hpp"
#include "server/state/lookups.hpp"
#include "server/features.hpp"
#include "server/state/server_state.hpp"

namespace zenip::server {
namespace {

namespace stdfs = std::filesystem;

// Keeps the key in `data` with a JSON null when there is no value, so a reader finds the same keys
// either way.
json::value text_or_null(const std::optional<std::string>& text) {
  return text ? json::value(*text) : json::value(nullptr);
}

// The folder relative targets start from: the holding page's file's folder (a linked
// page's outside file's), else the book's.
stdfs::path embed_base_folder(const book::Book& book, const std::optional<std::string>& page) {
  // Two cases fall through to the book's folder: a page id the book does not have, and a path that
  // is a bare name without a parent.
  if (page) {
    if (const book::Page* holder = book::find_page(book, *page)) {
      const stdfs::path shown = holder->file ? *holder->file : holder->path;
      if (shown.has_parent_path()) return shown.parent_path();
    }
  }
  return book.dir;
}

// Each shown block's exact lines of the page's source, by key.
json::object block_texts(std::string_view source, const std::vector<model::PageBlock>& blocks) {
  // Each line keeps its line feed, so joining lines gives back the source exactly: "a\nb" becomes
  // "a\n" and "b".
  std::vector<std::string_view> lines;
  for (std::size_t from = 0; from < source.size();) {
    const auto feed = source.find('\n', from);
    const auto end = feed == std::string_view::npos ? source.size() : feed + 1;
    lines.push_back(source.substr(from, end - from));
    from = end;
  }
  json::object texts;
  for (const auto& block : blocks) {
    const std::size_t first = std::min<std::size_t>(block.start_line == 0 ? 0 : block.start_line - 1, lines.size());
    const std::size_t end = std::max(first, std::min<std::size_t>(block.end_line, lines.size()));
    std::string text;
    for (std::size_t at = first; at < end; ++at) text += lines[at];
    texts[block.key] = std::move(text);
  }
  return texts;
}

// The part of the rendered target page an embed shows: its blocks from `first` to `last`
// and the diagrams those blocks hold, moved out of the page (whose blocks are not used
// after).
model::PageView embedded_part(model::PageView& page, const book::BlockMatch& match) {
  model::PageView part;
  part.document_id = page.document_id;
  part.entry = page.entry;
  // `last` is included in the range, so first 2 and last 4 move three blocks. The test keeps both
  // iterators inside the page's blocks and in order; a match that does not fit leaves the part
  // without blocks.
  if (match.last < page.blocks.size() && match.last + 1 >= match.first) {
    part.blocks.assign(std::make_move_iterator(page.blocks.begin() + static_cast<std::ptrdiff_t>(match.first)),
                       std::make_move_iterator(page.blocks.begin() + static_cast<std::ptrdiff_t>(match.last + 1)));
  }
  // The keys are taken from the part, because the moved blocks left in the page no longer hold
  // usable ones.
  std::set<std::string> keys;
  for (const auto& block : part.blocks) keys.insert(block.key);
  for (auto& diagram : page.diagrams) {
    if (keys.contains(diagram.block)) part.diagrams.push_back(std::move(diagram));
  }
  return part;
}

// Writes the found part into `data`. The blocks are serialized here, so whatever is to show up in
// them must be filled in before this call. `source` has to be the whole page's text, since the
// line numbers of the blocks count from the top of the page.
void add_part(json::object& data, const book::BlockMatch& match, bool by_key, const model::PageView& part,
              std::string_view source) {
  data["key"] = match.key;
  data["section"] = match.section;
  data["heading"] = text_or_null(match.heading);
  data["heading_slug"] = text_or_null(match.heading_slug);
  data["by_key"] = by_key;
  data["texts"] = block_texts(source, part.blocks);
  json::array blocks;
  for (const auto& block : part.blocks) blocks.push_back(record::to_value(block));
  data["blocks"] = std::move(blocks);
  json::array diagrams;
  for (const auto& diagram : part.diagrams) diagrams.push_back(record::to_value(diagram));
  data["diagrams"] = std::move(diagrams);
}

}  // namespace

// Leaves `rendering` empty; the first embed that renders a page makes it.
std::optional<EmbedSource> embed_source_of(ServerState& state, std::string_view document) {
  auto found = find_document_copy(state, document);
  if (!found) return std::nullopt;
  auto book = book::load_book_cached(state.books, found->path, server_book_inputs(state));
  return EmbedSource{std::move(*found), std::move(book)};
}

// For text without a readable reference the other overload gets no source. It reads the text again
// and stops at "no_src" before it looks at the source, so this never shows up as "no_document".
void fill_embed_block(model::PluginRender& block, ServerState& state, std::string_view document,
                      const std::optional<std::string>& page, bool nested) {
  // The reference is checked before anything is looked up: a text naming no page needs no book.
  if (!render::read_embed_reference(block.source)) return fill_embed_block(block, state, std::nullopt, page, nested);
  fill_embed_block(block, state, embed_source_of(state, document), page, nested);
}

// Does the filling for both overloads. `diagnostics` and `data` are independent: findings about
// the text stay in the record even when the reference resolves.
void fill_embed_block(model::PluginRender& block, ServerState& state, const std::optional<EmbedSource>& source,
                      const std::optional<std::string>& page, bool nested) {
  // Drops what an earlier fill left, so filling the same record twice does not double the
  // findings.
  block.diagnostics.clear();
  for (auto& finding : render::parse_block_reference(block.source)) {
    block.diagnostics.push_back({model::Severity::error, std::move(finding.message), finding.line});
  }
  auto reference = render::read_embed_reference(block.source);
  if (!reference) {
    block.data = json::object{{"error", "no_src"}};
    return;
  }
  // Tested after the reference, so a block that lacks both a reference and a document reports
  // "no_src".
  if (!source) {
    block.data = json::object{{"error", "no_document"}};
    return;
  }
  const auto* found = &source->document;
  const auto& book = source->book;
  // What the reference itself says goes in before it is resolved, so a refusal also carries `src`,
  // `fragment`, `read_only` and `title`.
  json::object data;
  data["src"] = reference->page;
  data["fragment"] = text_or_null(reference->anchor);
  data["read_only"] = reference->read;
  data["title"] = text_or_null(reference->title);
  // The renderer keeps the whole page it rendered: the part is cut out of it.
  std::optional<model::PageView> target;
  // Resolution calls this to get the blocks it searches. Blocks and diagrams are moved into the
  // result while the rest of the page, its source above all, stays in `target`; `toc` is copied.
  const book::PageRenderer render = [&](const book::Page& shown) {
    // Made once and kept in the source, so further embeds filled from the same source reuse it.
    if (!source->rendering) source->rendering = book_render_shared(*book);
    target = render_page(*book, shown, found->id, page_tools(state), *source->rendering);
    render::RenderedPage rendered;
    rendered.blocks = std::move(target->blocks);
    rendered.toc = target->toc;
    rendered.diagrams = std::move(target->diagrams);
    return rendered;
  };
  auto resolved = book::resolve_block_reference(*book, render, embed_base_folder(*book, page),
                                                book::BlockReference{reference->page, reference->anchor});
  // A refusal may still know the page, for example when only the block is not found there; its id
  // and title are then passed on.
  if (const auto* refusal = std::get_if<book::BlockRefusal>(&resolved)) {
    data["error"] = refusal->code;
    if (refusal->page) {
      data["page"] = refusal->page->first;
      data["page_title"] = refusal->page->second;
    }
    block.data = std::move(data);
    return;
  }
  auto& hit = std::get<book::ResolvedBlock>(resolved);
  data["page"] = hit.page.id;
  data["page_title"] = hit.page.title;
  // Ends the expansion: an embed inside an embedded part gets its page's id and title but no
  // blocks. Without this stop a page embedding itself would expand without end. The same short
  // answer is given when resolution never rendered a page.
  if (nested || !target) {
    data["nested"] = true;
    block.data = std::move(data);
    return;
  }
  // The blocks went to the resolution: the part is cut out of them.
  target->blocks = std::move(hit.rendered.blocks);
  target->diagrams = std::move(hit.rendered.diagrams);
  // The match holds indexes into the block list, so the blocks must be back in `target`, in full
  // and in order, before the cut.
  model::PageView part = embedded_part(*target, hit.block);
  // Comes before `add_part`, which serializes the blocks as they are then. Passing `source` on
  // saves the embeds inside the part a second lookup.
  fill_live_blocks(state, part, /*nested=*/true, &source);
  add_part(data, hit.block, hit.by_key, part, target->source);
  block.data = std::move(data);
}

// `params.page` may be empty, as for an embed in a message; targets are then taken from the book's
// folder.
model::PluginRender handle_embed_fill(ServerState& state, const model::EmbedFillParams& params) {
  model::PluginRender block;
  block.plugin = "embed";
  block.lang = "embed";
  block.source = params.source;
  fill_embed_block(block, state, params.document, params.page, /*nested=*/false);
  return block;
}

// Checks document, page and block in turn and throws at the first that fails, before anything is
// written.
std::string handle_embed_target(ServerState& state, const model::EmbedTargetParams& params) {
  auto found = find_document_copy(state, params.document);
  if (!found) throw unknown_document_error(params.document);
  auto book = book::load_book_cached(state.books, found->path, server_book_inputs(state));
  stdfs::path base = book->dir;
  if (const book::Page* from = book::find_page(*book, params.from); from && from->path.has_parent_path()) {
    base = from->path.parent_path();
  }
  const book::Page* page = book::find_page(*book, params.page);
  if (page == nullptr) throw Error(fmt::format("no page `{}` in the book", params.page));
  auto view = render_page(*book, *page, found->id, page_tools(state));
  if (!view.exists) throw page_does_not_read_error(params.page);
  // `embed_block_id` hands back a name it cannot find unchanged, so without this test the result
  // would point at a block that does not exist.
  if (!render::find_embed_target(view.blocks, params.block)) {
    throw Error(fmt::format("`{}` has no block `{}`", params.page, params.block));
  }
  // Not an agent's write: if a marker has to go into the page, the change is announced as a page
  // edit.
  const std::string id = embed_block_id(state, found->id, view, params.block, /*agent_author=*/false);
  // `page` points into `book`, which is held here, so it stays valid even when writing the marker
  // caused the book to be loaded again.
  return book::relative_path_between(base, page->path) + "#" + id;
}

}  // namespace zenip::server
