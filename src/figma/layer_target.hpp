#pragma once
// Which layer of a Figma block a message's part names: the writer may give the layer's
// key as listed, the key with blanks around its slashes, or a Figma node id as a link
// writes it ("45654-37957", "45654%3A37957"), which inside nested instances is only
// the end of the layer's ";"-joined id path. Pure: the layers come from the caller.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "figma/layers.hpp"

namespace zenip::figma {

// What a part names among the layers, tried in this order: the exact key, the key with
// each "/"-piece trimmed on both sides, then one node id. `layers` holds the layer for
// `found`, the layers sharing the node id for `several`, nothing for `none`.
struct LayerTarget {
  enum class Kind { found, none, several };
  Kind kind = Kind::none;
  std::vector<FigmaLayer> layers;
};
LayerTarget find_layer_target(const std::vector<FigmaLayer>& layers, std::string_view part);

// The node id a part spells: trimmed, "%3A" read as ":", "%3B" as ";", "-" as ":".
std::string node_text_of(std::string_view part);

// The layers whose node id equals `node` or ends with ";" and it, in layer order.
std::vector<FigmaLayer> layer_candidates(const std::vector<FigmaLayer>& layers, std::string_view node);

// Each layer's key between backticks.
std::vector<std::string> layer_key_list(const std::vector<FigmaLayer>& layers);

// The keys (between backticks) of the first `limit` layers whose lower-cased key holds
// `needle`; none for an empty needle.
std::vector<std::string> close_layer_keys(const std::vector<FigmaLayer>& layers, std::string_view needle,
                                          std::size_t limit);

}  // namespace zenip::figma
