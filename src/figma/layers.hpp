#pragma once
// The layers of a Figma block: the elements of its exported HTML that carry Figma's
// layer names or node ids, each with a stable key (a path of element captions, such as
// "Card/Button[2]") and a readable label ("Card › Button: \"Save\""). Comments point
// at a layer by its key or its node id.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/record.hpp"
#include "figma/block.hpp"
#include "figma/layer_html.hpp"

namespace zenip::figma {

struct FigmaLayer {
  std::string key;
  std::string label;
  std::optional<std::string> node_id;
  bool operator==(const FigmaLayer&) const = default;
};

// The caption of every element: its data-name, else its short text, else its tag.
std::vector<std::string> element_captions(const LayerDocument& document);

// The layers of a parsed export, in element order; empty without an element.
std::vector<FigmaLayer> layers_of(const LayerDocument& document);

// The layers of the block whose body is `block_text`: nothing without `src:` or when
// the export cannot be read (missing, outside the book, too large, not UTF-8).
std::optional<std::vector<FigmaLayer>> read_figma_layers(std::string_view block_text, const BlockFolders& folders);

}  // namespace zenip::figma
