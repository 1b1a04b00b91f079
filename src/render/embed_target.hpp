#pragma once
// What an embed shows of one page: a single block with the heading it lies under, or
// a whole section below a heading. The embed block names it after "#" in its `src`.
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "model/pages/page.hpp"

namespace zenip::render {

struct EmbedTarget {
  std::string key;                          // the block's key; for a section, its heading's
  std::optional<std::string> heading;       // the text of the heading the shown part lies under
  std::optional<std::string> heading_slug;  // that heading's slug
  std::size_t first = 0;                    // the first block shown (from 0)
  std::size_t last = 0;                     // the last block shown; below `first` for an empty section
  bool section = false;
  bool operator==(const EmbedTarget&) const = default;
};

// The single block at `position` (which must lie within `blocks`) with the nearest
// heading before it.
EmbedTarget block_embed_target(std::span<const model::PageBlock> blocks, std::size_t position);

// The target a name after "#" gives: a block whose id is the name; else a block that is
// no heading whose key is the name; else the section of a heading whose slug is the
// name. Names compare byte for byte.
std::optional<EmbedTarget> find_embed_target(std::span<const model::PageBlock> blocks, std::string_view name);

}  // namespace zenip::render
