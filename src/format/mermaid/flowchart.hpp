#pragma once
// The flowchart reader: a light, line-based reading of a Mermaid flowchart (header
// `flowchart` or `graph`) into nodes with labels, shape names and enclosing subgraph,
// edges with relation, arrow direction and label, and errors for `subgraph` and `end`
// that do not pair up. It neither lays out nor checks the full grammar (the Mermaid
// library does that); it learns what the diagram holds and where each thing is
// written, so comments can anchor on it.
//
// Its quirks are deliberate and kept: a hyphen or dot in an unbracketed id is an
// operator ("my-node --> x" makes my, node and x), "o" or "x" standing alone next to
// an operator is its head ("A o--o B"), and `&` joins node groups on either side.
// A class name after ":::" is read whole, dashes included: it is Mermaid's own
// syntax, neither an operator nor part of the label.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/shared/diagram.hpp"

namespace zenip::format::mermaid {

// Replaces the outline's nodes with the nodes read and appends the edges and errors
// read. Never fails. At most 100,000 edges are kept, with a warning past that bound.
void parse_flowchart(model::DiagramOutline& outline, std::string_view text);

// One node mention: its id, label and shape name ("circle", "decision", ...).
struct NodeSpec {
  std::string id;
  std::optional<std::string> label;
  std::optional<std::string> shape;
  bool operator==(const NodeSpec&) const = default;
};

// A mention such as `A`, `B[Label]`, `C((round))`; none without a usable id.
std::optional<NodeSpec> read_node_spec(std::string_view text);

// The id before any ":::" class and "@" block, trimmed; none when empty or when it
// holds white space.
std::optional<std::string> read_node_id(std::string_view text);

}  // namespace zenip::format::mermaid
