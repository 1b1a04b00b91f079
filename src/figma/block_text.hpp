#pragma once
// The body of a ```figma block: "key: value" lines naming the export to show (`src`),
// the Figma node it came from (`node`), the pulled Figma file whose variables draw it
// (`file`), the frame's width (`width`), and with any other key a mode of a variable
// collection. Reading never fails: a line it cannot use becomes a warning.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/shared/diagram.hpp"

namespace zenip::figma {

// A line naming a collection (or a short name of one) and the mode to draw it in.
struct ModeChoice {
  std::string collection;  // as written, trimmed
  std::string mode;
  std::uint32_t line = 0;  // from 1
};

struct FigmaBlock {
  std::optional<std::string> src;
  std::optional<std::string> node;
  std::optional<std::string> file;
  std::optional<std::uint32_t> width;
  std::vector<ModeChoice> choices;
  std::vector<model::Diagnostic> diagnostics;  // warnings, in line order
};

// A " #" starts a comment; keys compare ignoring ASCII case; a later `src`, `node`,
// `file` or `width` replaces an earlier one.
FigmaBlock parse_figma_block(std::string_view body);

}  // namespace zenip::figma
