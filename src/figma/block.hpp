#pragma once
// Drawing a ```figma block: the exported component's HTML with its local pictures
// inlined, and the data the page draws it with (the chosen modes, the resolved tokens,
// the text styles, the fonts and the background), from local files only. Every problem
// becomes a diagnostic of the block; nothing here fails.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "book/book_file.hpp"
#include "figma/loader.hpp"
#include "figma/variables.hpp"
#include "model/shared/plugin.hpp"

namespace zenip::figma {

// Where a block's files lie: `base` is the folder its `src` is relative to, `root` the
// book's folder, outside which nothing is read.
struct BlockFolders {
  std::filesystem::path base;
  std::filesystem::path root;
};

// Reads the block's `source`; sets `diagnostics` always, `html` and `data` whenever
// the export could be read. The pulled file it names is loaded through `files`.
void render_figma_block(model::PluginRender& block, const BlockFolders& folders, const book::BookSettings& book,
                        FileCache& files);

// The keys of the pulled Figma files (folders of home/figma holding a regular
// variables.json), sorted; empty when the folder cannot be listed.
std::vector<std::string> list_pulled_figma_files();

// The collection a key names: through the settings' aliases (ASCII case ignored), then
// by name ignoring ASCII case, a local one before a remote one, an exact match before
// one that differs in case.
const FigmaCollection* find_collection(const FigmaFile& file, std::string_view key);

}  // namespace zenip::figma
