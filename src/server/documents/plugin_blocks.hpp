#pragma once
// Plugin blocks of a rendered page, drawn by their plugins' server halves. A block
// runs its own book's plugin (from the folders the book's zenip.toml names), else the
// installed one; never one that another book brought under the same id. Built-in
// kinds are left to their own fillers. Blocks the calling thread (blocking pool).
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "model/pages/page.hpp"
#include "model/shared/plugin.hpp"
#include "plugin/manifest.hpp"

namespace zenip::server {

class ServerState;

// Whether `id` names a block kind the program draws itself.
bool is_builtin_plugin_id(std::string_view id);

// The plugin that draws blocks of `id` in the book at `book_dir`.
std::optional<plugin::PluginEntry> plugin_of_book(ServerState& state, std::string_view id,
                                                  const std::filesystem::path& book_dir);

// Fills one block: `page` is the page's key, `root` the book's folder, `book_root` the
// book's root (folder or page file) for the trust decision.
void fill_plugin_block(ServerState& state, model::PluginRender& block, const plugin::PluginEntry& entry,
                       std::string_view page, const std::filesystem::path& root,
                       const std::filesystem::path& book_root);

// Fills a plugin block of the page `page` of the book at `book_root` (its folder, or its
// one page file); "no plugin `x` is installed" when neither the book nor the home folder
// has a plugin of that id.
void fill_book_plugin_block(ServerState& state, model::PluginRender& block, std::string_view page,
                            const std::filesystem::path& book_root);

}  // namespace zenip::server
