/*
 * Chooses the plugin that draws a block and passes the block on to the plugin host.
 * fill_book_plugin_block works out the book's folder, looks the plugin up with the folders that
 * book names, and ends in fill_plugin_block, which can also be called directly with an entry
 * already found.
 */
#include "server/documents/plugin_blocks.hpp"

#include <fmt/format.h>

#include <system_error>

#include "core/fs_ops.hpp"
#include "plugin/builtin_blocks.hpp"
#include "plugin/host.hpp"
#include "plugin/registry.hpp"
#include "server/documents/book_lookups.hpp"
#include "server/state/server_state.hpp"

namespace zenip::server {

bool is_builtin_plugin_id(std::string_view id) {
  // Built on the first call and kept for the life of the process.
  static const auto builtins = plugin::builtin_block_descriptions();
  for (const auto& builtin : builtins) {
    if (builtin.id == id) return true;
  }
  return false;
}

std::optional<plugin::PluginEntry> plugin_of_book(ServerState& state, std::string_view id,
                                                  const std::filesystem::path& book_dir) {
  return plugin::book_plugin_for(*state.plugins, id, book_plugin_folders(book_dir));
}

void fill_plugin_block(ServerState& state, model::PluginRender& block, const plugin::PluginEntry& entry,
                       std::string_view page, const std::filesystem::path& root,
                       const std::filesystem::path& book_root) {
  plugin::RenderParams params{block.lang, block.source, std::string(page), root};
  plugin::render_plugin_block(block, entry, state.plugin_host, params, book_root);
}

void fill_book_plugin_block(ServerState& state, model::PluginRender& block, std::string_view page,
                            const std::filesystem::path& book_root) {
  std::error_code error;
  // A book may be a single page file; for /b/notes.md the folder is /b.
  const auto book_dir = fs::is_directory(book_root, error) ? book_root : book_root.parent_path();
  auto entry = plugin::book_plugin_for(*state.plugins, block.plugin, book_plugin_folders(book_dir));
  if (!entry) {
    // The failure is written into the block and nothing is thrown, so a caller can go on with the
    // page's other blocks.
    block.error = fmt::format("no plugin `{}` is installed", block.plugin);
    return;
  }
  fill_plugin_block(state, block, *entry, page, book_dir, book_root);
}

}  // namespace zenip::server
