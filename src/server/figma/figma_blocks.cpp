/*
 * Draws figma blocks with the settings of the book at `root`, and swaps a block's parts for the
 * layers read from its source. The settings are read anew for each block drawn, as nothing is kept
 * here between calls.
 */
#include "server/figma/figma_blocks.hpp"

#include <system_error>

#include "book/book_walk.hpp"
#include "figma/block.hpp"
#include "figma/layers.hpp"

namespace zenip::server {

namespace stdfs = std::filesystem;

book::BookSettings book_figma_settings(const stdfs::path& path) {
  std::error_code error;
  // A path that cannot be examined counts as a file, so its parent is taken; a bare `a.md` has an
  // empty parent and gets the defaults.
  const stdfs::path folder = stdfs::is_directory(path, error) ? path : path.parent_path();
  if (folder.empty()) return {};
  std::vector<model::Diagnostic> ignored;
  return book::read_book_config(folder, true, ignored).figma;
}

void fill_figma_block(model::PluginRender& block, const stdfs::path& base, const stdfs::path& root) {
  figma::render_figma_block(block, figma::BlockFolders{base, root}, book_figma_settings(root));
}

void attach_figma_layers(model::PageView& page, const stdfs::path& root) {
  const stdfs::path base = page.entry.path.parent_path();
  for (auto& block : page.blocks) {
    if (!block.plugin || block.plugin->plugin != "figma") continue;
    auto layers = figma::read_figma_layers(block.plugin->source, figma::BlockFolders{base, root});
    if (!layers) continue;
    block.plugin->parts.clear();
    for (auto& layer : *layers) block.plugin->parts.push_back(model::PluginPart{layer.key, layer.label});
  }
}

}  // namespace zenip::server
