#pragma once
// A short text form of an outline, so tables of reader cases stay readable:
//   node:  key[=label][<stereotype>][{group}]@start[-end][ [member; member]]
//   edge:  from relation[ back| both] to[ |label|][ #index] @line
//   diagnostic: E|W message@line
#include <string>

#include "model/shared/diagram.hpp"

namespace zenip::format::test {

std::string nodes_text(const model::DiagramOutline& outline);
std::string edges_text(const model::DiagramOutline& outline);
std::string diagnostics_text(const model::DiagramOutline& outline);

// Invariants every reader keeps on any input: unique node keys, edges between known
// nodes, lines within the text, start before end, no empty edge label.
void expect_sound(const model::DiagramOutline& outline, std::uint32_t line_count, bool edges_need_nodes = true);

}  // namespace zenip::format::test
