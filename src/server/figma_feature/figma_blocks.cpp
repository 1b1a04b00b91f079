#include "server/figma_feature/figma_blocks.hpp"

#include <system_error>

#include "book/book_walk.hpp"
#include "figma/block.hpp"
#include "figma/layers.hpp"

namespace zenip::server {

namespace stdfs = std::filesystem;

book::BookSettings book_figma_settings(const stdfs::path& path) {
  std::error_code error;
  const stdfs::path folder = stdfs::is_directory(path, error) ? path : path.parent_path();
  if (folder.empty()) return {};
  std::vector<model::Diagnostic> ignored;
  return book::read_book_config(folder, true, ignored).figma;
}

void fill_figma_block(model::PluginRender& block, const stdfs::path& base, const stdfs::path& root,
                      figma::FileCache& files) {
  figma::render_figma_block(block, figma::BlockFolders{base, root}, book_figma_settings(root), files);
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

namespace {

// A node id as a Figma link writes it, in the REST API's form.
std::string normalized_node_id(std::string text) {
  const auto replace_all = [&](std::string_view from, std::string_view to) {
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
      text.replace(at, from.size(), to);
    }
  };
  replace_all("%3A", ":");
  replace_all("%3B", ";");
  replace_all("-", ":");
  return text;
}

}  // namespace

void complete_figma_part(model::AnchorBlock& anchor, const model::PageBlock& block, const stdfs::path& base,
                         const stdfs::path& root) {
  if (!anchor.part || !block.plugin || block.plugin->plugin != "figma") return;
  auto layers = figma::read_figma_layers(block.plugin->source, figma::BlockFolders{base, root});
  if (!layers) return;
  for (const auto& layer : *layers) {
    if (layer.key == *anchor.part) return;
  }
  const std::string node = normalized_node_id(*anchor.part);
  for (const auto& layer : *layers) {
    if (layer.node_id && normalized_node_id(*layer.node_id) == node) {
      anchor.part = layer.key;
      return;
    }
  }
}

}  // namespace zenip::server
