#include "server/documents/message_blocks.hpp"

#include <algorithm>
#include <map>

#include "book/block_refs.hpp"
#include "book/book_cache.hpp"
#include "core/text.hpp"
#include "validate/validate.hpp"
#include "render/html_writer.hpp"
#include "render/view_block.hpp"
#include "server/documents/message_fences.hpp"
#include "server/documents/embed_fill.hpp"
#include "server/features.hpp"
#include "server/pull_cards/pull_blocks.hpp"
#include "server/documents/live_blocks.hpp"
#include "server/documents/page_rendering.hpp"
#include "server/documents/plugin_blocks.hpp"
#include "server/figma_feature/figma_blocks.hpp"
#include "server/documents/http_block_fill.hpp"
#include "server/queues/queue_block.hpp"
#include "server/state/errors.hpp"
#include "server/state/lookups.hpp"
#include "server/state/server_state.hpp"

namespace zenip::server {
namespace {

struct FoundMessage {
  std::string document_id;
  std::optional<std::string> page;  // the thread's first context page
  std::string body;
};

FoundMessage message_by_id(ServerState& state, std::string_view thread_id, std::string_view message_id) {
  auto store = state.lock_store();
  const auto& threads = store->comments;
  auto thread = std::find_if(threads.begin(), threads.end(), [&](const auto& t) { return t.id == thread_id; });
  if (thread == threads.end()) throw unknown_comment_error(thread_id);
  FoundMessage found;
  found.document_id = thread->document_id;
  for (const auto& entry : thread->context) {
    if (const auto* page = std::get_if<model::ContextPage>(&entry)) {
      if (!page->page.empty()) found.page = page->page;
      break;
    }
  }
  if (thread->id == message_id) {
    found.body = thread->body;
    return found;
  }
  auto reply = std::find_if(thread->replies.begin(), thread->replies.end(), [&](const auto& r) { return r.id == message_id; });
  if (reply == thread->replies.end()) throw no_message_error(thread_id, message_id);
  found.body = reply->body;
  return found;
}

// The plugin that draws a fence in a message: its id and its browser half's module.
struct LivePlugin {
  std::string id;
  std::optional<std::string> module;
};

// The first plugin of the book (its built-in and installed plugins and its own) whose
// fence word this is, ASCII case ignored; the built-in ones without a book. None for a
// block that is no live block here: questions blocks are not filled in messages, and a
// diagram is drawn in pages only, so a Mermaid fence in a message is the code it is
// (message.render writes it so) rather than that code again in a box with nothing drawn.
std::optional<LivePlugin> live_plugin_of(const book::Book* book, std::string_view info) {
  std::string word(info);
  for (char& c : word) c = text::ascii_lower(c);
  std::optional<LivePlugin> found;
  if (book != nullptr) {
    for (const auto& plugin : book->outline.plugins) {
      if (std::find(plugin.fences.begin(), plugin.fences.end(), word) == plugin.fences.end()) continue;
      found = LivePlugin{plugin.id, plugin.module};
      break;
    }
  }
  if (!found) {
    for (const auto& plugin : validate::built_in_block_plugins()) {
      if (std::find(plugin.fences.begin(), plugin.fences.end(), word) == plugin.fences.end()) continue;
      found = LivePlugin{plugin.plugin, std::nullopt};
      break;
    }
  }
  if (!found || found->id == "questions" || found->id == "mermaid") return std::nullopt;
  return found;
}

void fill_message_block(ServerState& state, model::PluginRender& plugin, const EmbedSource& source,
                        const book::Page* context) {
  const auto& book = *source.book;
  if (plugin.plugin == "http") {
    // A message has no page of its own: the book's folder is both ends of the search.
    fill_http_block(plugin, book.dir, book.dir);
  } else if (plugin.plugin == "view") {
    if (context == nullptr) {
      plugin.error = "a view needs a book with pages";
      return;
    }
    render::render_view_block(plugin, book.outline.pages, book.outline.properties, book.outline.root, *context);
  } else if (plugin.plugin == "queue") {
    render_queue_block(state, plugin, source.document.id);
  } else if (plugin.plugin == "setup") {
    plugin.data = setup_block_data(plugin.source, false);
  } else if (plugin.plugin == "embed") {
    // No page: a relative `src` counts from the book's folder; expanded one level.
    fill_embed_block(plugin, state, source, std::nullopt, /*nested=*/false);
  } else if (plugin.plugin == "figma") {
    // No page: `src` counts from the book's folder.
    fill_figma_block(plugin, book.dir, book.dir, state.features().figma_files);
  } else if (plugin.plugin == "github") {
    fill_message_pull_block(state, plugin, source.document.id);
  } else if (!is_builtin_plugin_id(plugin.plugin)) {
    // A plugin's own kind, drawn by its server half as on a page of the book, once the
    // book may run it.
    fill_book_plugin_block(state, plugin, context != nullptr ? std::string_view(context->id) : std::string_view(),
                           source.document.path);
  }
  // progress: returned as it is; the pages draw it.
}

// A fence's text as the renderer writes a code block.
std::string code_html(std::string_view lang, std::string_view source) {
  std::string html = "<pre><code";
  if (!lang.empty()) {
    html += " class=\"language-";
    render::append_escaped(html, lang);
    html += '"';
  }
  html += '>';
  render::append_escaped(html, source);
  if (!source.empty() && source.back() != '\n') html += '\n';
  html += "</code></pre>";
  return html;
}

}  // namespace

std::vector<LiveMessageBlock> handle_message_blocks(ServerState& state, const model::MessageBlocksParams& params) {
  const FoundMessage message = message_by_id(state, params.comment, params.message);
  auto source = embed_source_of(state, message.document_id);
  if (!source) throw unknown_document_error(message.document_id);
  const auto& pages = source->book->outline.pages;
  const book::Page* context = message.page ? book::find_page(*source->book, *message.page) : nullptr;
  if (context == nullptr && !pages.empty()) context = &pages.front();

  std::vector<LiveMessageBlock> blocks;
  const auto fenced = message_fenced_blocks(message.body);
  for (std::size_t index = 0; index < fenced.size(); ++index) {
    auto live = live_plugin_of(source->book.get(), fenced[index].info);
    if (!live) continue;
    LiveMessageBlock block{index, fenced[index].info, fenced[index].text, {}};
    block.plugin.plugin = live->id;
    block.plugin.lang = block.lang;
    block.plugin.source = block.source;
    fill_message_block(state, block.plugin, *source, context);
    if (!block.plugin.module) block.plugin.module = live->module;
    blocks.push_back(std::move(block));
  }
  return blocks;
}

model::RenderedMessage handle_message_render(ServerState& state, const model::MessageBlocksParams& params) {
  const FoundMessage message = message_by_id(state, params.comment, params.message);
  auto document = find_document_copy(state, message.document_id);
  if (!document) throw unknown_document_error(message.document_id);
  std::shared_ptr<const book::Book> book;
  std::filesystem::path folder = document->path.parent_path();
  if (document->format == "book") {
    book = book::load_book_cached(state.books, document->path, server_book_inputs(state));
    folder = book->dir;
  }
  // The fenced blocks by the line they open on, to find each one's index.
  std::map<std::size_t, std::size_t> fence_at_line;
  const auto fenced = message_fenced_blocks(message.body);
  for (std::size_t index = 0; index < fenced.size(); ++index) fence_at_line.emplace(fenced[index].open + 1, index);

  model::RenderedMessage rendered;
  auto& blocks = rendered.blocks;
  for (auto& block : render_message_text(book.get(), message.body, folder, document->id,
                                         state.features().picture_checksums)) {
    auto fence = fence_at_line.find(block.start_line);
    if (block.plugin && fence != fence_at_line.end() &&
        (block.plugin->plugin == "questions" || live_plugin_of(book.get(), fenced[fence->second].info))) {
      blocks.push_back({fence->second, fenced[fence->second].info, fenced[fence->second].text, std::nullopt, std::nullopt});
    } else if (block.plugin) {
      // A built-in block no message fills: shown as the code it is.
      blocks.push_back(
          {std::nullopt, std::nullopt, std::nullopt, code_html(block.plugin->lang, block.plugin->source), std::nullopt});
    } else if (!block.html.empty()) {
      blocks.push_back({std::nullopt, std::nullopt, std::nullopt, std::move(block.html), block.code_lines.optional()});
    }
  }
  return rendered;
}

}  // namespace zenip::server
