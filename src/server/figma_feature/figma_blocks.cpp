/*
 * Draws figma blocks, lists their layers as parts, and settles which layer an anchor's part names.
 * Drawing takes the settings from the book at `root` and goes through the caller's file cache,
 * while listing and settling both read the layers from the block's source with the same two
 * folders. Settling is the one step here that throws on purpose, and only for an agent's anchor.
 */
#include "server/figma_feature/figma_blocks.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <system_error>

#include "book/book_walk.hpp"
#include "core/error.hpp"
#include "core/fs_ops.hpp"
#include "core/text.hpp"
#include "figma/block.hpp"
#include "figma/layer_target.hpp"
#include "figma/layers.hpp"

namespace zenip::server {

namespace stdfs = std::filesystem;

book::BookSettings book_figma_settings(const stdfs::path& path) {
  std::error_code error;
  // The error code keeps a missing or unreadable path from throwing: it is treated as a file, and
  // its parent folder is asked for the settings.
  const stdfs::path folder = fs::is_directory(path, error) ? path : path.parent_path();
  if (folder.empty()) return {};
  std::vector<model::Diagnostic> ignored;
  return book::read_book_config(folder, true, ignored).figma;
}

void fill_figma_block(model::PluginRender& block, const stdfs::path& base, const stdfs::path& root,
                      figma::FileCache& files) {
  figma::render_figma_block(block, figma::BlockFolders{base, root}, book_figma_settings(root), files);
}

void attach_figma_layers(model::PageView& page, const stdfs::path& root) {
  // Sources count from the page's own folder: for a page at `/book/a/p.md` the base is `/book/a`,
  // while `root` stays the book's folder.
  const stdfs::path base = page.entry.path.parent_path();
  for (auto& block : page.blocks) {
    if (!block.plugin || block.plugin->plugin != "figma") continue;
    auto layers = figma::read_figma_layers(block.plugin->source, figma::BlockFolders{base, root});
    if (!layers) continue;
    // Cleared only once the layers were read, so a failed read leaves the old parts whole.
    block.plugin->parts.clear();
    for (auto& layer : *layers) block.plugin->parts.push_back(model::PluginPart{layer.key, layer.label});
  }
}

void complete_figma_part(model::AnchorBlock& anchor, const model::PageBlock& block, bool agent_author,
                         std::string_view document_id, std::string_view page, const stdfs::path& base,
                         const stdfs::path& root) {
  if (!anchor.part || !block.plugin || block.plugin->plugin != "figma") return;
  auto layers = figma::read_figma_layers(block.plugin->source, figma::BlockFolders{base, root});
  if (!layers) return;
  // A copy, because `anchor.part` is overwritten below and `last` is a view into this string.
  const std::string part = *anchor.part;
  const figma::LayerTarget target = figma::find_layer_target(*layers, part);
  if (target.kind == figma::LayerTarget::Kind::found) {
    anchor.part = target.layers.front().key;
    if (!anchor.excerpt) anchor.excerpt = target.layers.front().label;
    return;
  }
  // The human's pages offer only layers there are: what they send is kept as it came.
  if (!agent_author) return;
  // An agent must pick one of the listed keys, as taking the first match could tie the anchor to
  // the wrong layer.
  if (target.kind == figma::LayerTarget::Kind::several) {
    throw Error(fmt::format("node `{}` is more than one layer of block `{}`, name one by its key: {}", part, block.key,
                            fmt::join(figma::layer_key_list(target.layers), ", ")));
  }
  // Layers whose key holds the last piece of the part are offered as close ones.
  const std::string_view last = std::string_view(part).substr(part.rfind('/') + 1);
  // For `Card / Title` the last piece is ` Title` and the needle `title`. Without a slash, `rfind`
  // gives `npos`, which plus one wraps to 0, so the whole part is used.
  const std::string needle = text::lower_case_text(text::trim(last));
  const auto close = figma::close_layer_keys(*layers, needle, 5);
  const std::string suffix = close.empty() ? "" : fmt::format(". Close: {}", fmt::join(close, ", "));
  throw Error(fmt::format("block `{}` has no layer `{}`. `zenip page show {} {} --block {}` lists its layers, and a "
                          "Figma node id such as `12:345` names one too{}",
                          block.key, part, document_id, page, block.key, suffix));
}

}  // namespace zenip::server
