#include "server/plugin_feature/plugin_preview.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <system_error>

#include "book/book_cache.hpp"
#include "core/error.hpp"
#include "core/fs_ops.hpp"
#include "server/documents/page_rendering.hpp"
#include "server/documents/plugin_blocks.hpp"
#include "server/features.hpp"
#include "server/state/errors.hpp"
#include "server/state/lookups.hpp"
#include "server/state/server_state.hpp"

namespace zenip::server {

namespace {

struct PreviewSource {
  std::string source;
  std::string page;  // empty for the manifest's example
};

// The first block of `fence` in the book's pages, in the book's order.
std::optional<PreviewSource> find_block_source_in_book(const book::Book& book, std::string_view document_id,
                                                       const std::string& fence, const PageTools& tools) {
  for (const auto& page : book.outline.pages) {
    model::PageView view;
    try {
      view = render_page(book, page, document_id, tools);
    } catch (const Error&) {
      continue;
    }
    for (const auto& block : view.blocks) {
      if (block.plugin && block.plugin->lang == fence) return PreviewSource{block.plugin->source, page.id};
    }
  }
  return std::nullopt;
}

std::optional<PreviewSource> example_of(const model::PluginInfo& plugin, const std::string& fence) {
  for (const auto& spec : plugin.blocks) {
    if (spec.fence != fence) continue;
    if (spec.example) return PreviewSource{*spec.example, ""};
    break;
  }
  return std::nullopt;
}

std::filesystem::path preview_root(const std::filesystem::path& path) {
  std::error_code error;
  if (fs::is_directory(path, error)) return path;
  return path.has_parent_path() ? path.parent_path() : std::filesystem::path();
}

}  // namespace

model::PluginRender render_plugin_preview(ServerState& state, const model::PluginPreviewParams& params) {
  auto document = find_document_copy(state, params.document);
  if (!document) throw unknown_document_error(params.document);
  if (document->format != "book") throw Error(fmt::format("{} is a diagram, not a book of pages", document->id));
  auto book = book::load_book_cached(state.books, document->path, server_book_inputs(state));
  const auto& plugins = book->outline.plugins;
  auto claimed = std::find_if(plugins.begin(), plugins.end(), [&](const model::PluginInfo& plugin) {
    return !plugin.builtin && std::find(plugin.fences.begin(), plugin.fences.end(), params.fence) != plugin.fences.end();
  });
  if (claimed == plugins.end()) throw Error(fmt::format("no plugin of this book draws ```{}", params.fence));
  auto entry = plugin_of_book(state, claimed->id, book->dir);
  if (!entry) throw no_plugin_error(claimed->id);
  auto source = example_of(*claimed, params.fence);
  if (!source) source = find_block_source_in_book(*book, document->id, params.fence, page_tools(state));
  if (!source) throw Error(fmt::format("```{} has no example and the book has no such block yet", params.fence));
  model::PluginRender block;
  block.plugin = claimed->id;
  block.lang = params.fence;
  block.source = source->source;
  fill_plugin_block(state, block, *entry, source->page, preview_root(document->path), book->outline.root);
  return block;
}

}  // namespace zenip::server
