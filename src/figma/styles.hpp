#pragma once
// A Figma file's text styles, read during a pull: the file's styles list names them,
// and their values come from the nodes that define them, fetched 80 at a time.
#include <string_view>
#include <vector>

#include "figma/rest.hpp"
#include "figma/settings_files.hpp"
#include "figma/variables.hpp"

namespace zenip::figma {

inline constexpr std::size_t nodes_per_request = 80;

// The text style of one defining node (its `document`), the bound variables named by
// the file's variables. Numbers are kept; line heights and letter spacing taken to
// three decimals.
TextStyle text_style_of(std::string_view name, std::string_view node, const json::object& document,
                        const FigmaFile& file);

// The styles sorted by name (node id order among equal names). Fails as
// figma_get_json does.
std::vector<TextStyle> read_figma_styles(FigmaClient& client, std::string_view key, const FigmaFile& file);

}  // namespace zenip::figma
