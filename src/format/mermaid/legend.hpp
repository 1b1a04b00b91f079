#pragma once
// The legend of a Mermaid diagram: comment lines such as
//   %% legend node #fde8d7 #d9822b: device
//   %% legend line #d9822b dotted: optional
//   %% legend class core: server core
// by which an agent explains colours and line styles to the human. Mermaid takes
// them for comments; the pages draw them in a corner of the diagram. A `class` entry
// takes its colours from the diagram's `classDef` lines, wherever they stand.
#include <string_view>
#include <vector>

#include "model/shared/diagram.hpp"

namespace zenip::format::mermaid {

// The legend entries of `text` in line order; each faulty legend line adds a warning
// with its line to `diagnostics` instead. Lines count from 1 over the whole text.
std::vector<model::LegendEntry> read_legend(std::string_view text, std::vector<model::Diagnostic>& diagnostics);

}  // namespace zenip::format::mermaid
