#pragma once
// What the diagram work gives the pages, the agents and the command line: findings
// of checks (Diagnostic), the outline of a parsed diagram with its nodes, edges and
// legend (DiagramOutline), and the stretches of an edit that could not be merged
// (merge::Conflict, given its record form here), and the diagram formats the server
// knows (FormatEntry).
//
// Only Severity, Diagnostic and Conflict are read back; the outline records are
// written into answers and events and never read.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/record.hpp"
#include "merge/merge.hpp"

namespace zenip::merge {
// `ours`, then `theirs`; both required, also in the array form.
const record::Struct& describe(record::Tag<Conflict>);
}  // namespace zenip::merge

namespace zenip::model {

// How grave a finding is: `error` (does not render, or is wrong) or `warning`.
enum class Severity { error, warning };
const record::Enum& describe(record::Tag<Severity>);

struct Diagnostic {
  Severity severity = Severity::error;
  std::string message;
  std::optional<std::uint32_t> line;  // the source line; none when the finding has no place
  bool operator==(const Diagnostic&) const = default;
};
const record::Struct& describe(record::Tag<Diagnostic>);

// A flowchart node, a class, a participant.
struct OutlineNode {
  std::string key;  // the id the source writes; a node anchor names the node by it
  std::string label;
  std::optional<std::string> stereotype;
  std::optional<std::string> group;  // a subgraph, a namespace
  std::uint32_t start_line = 0;
  std::uint32_t end_line = 0;
  std::vector<std::string> members;  // a class's members; empty for other nodes
  bool operator==(const OutlineNode&) const = default;
};
const record::Struct& describe(record::Tag<OutlineNode>);

// Which way an edge points: from `from` to `to`, back, or both ways.
enum class Arrow { forward, backward, both };
const record::Enum& describe(record::Tag<Arrow>);

// An arrow, a relation, a message of a sequence diagram.
struct OutlineEdge {
  std::string from;
  std::string to;
  std::string relation;  // the parser's word for the kind of edge
  Arrow arrow = Arrow::forward;  // written only when not forward
  std::optional<std::string> label;
  std::uint32_t index = 0;  // among the edges between the same two nodes, from 0
  std::uint32_t line = 0;
  bool operator==(const OutlineEdge&) const = default;
};
const record::Struct& describe(record::Tag<OutlineEdge>);

enum class LineStyle { solid, dashed, dotted };
const record::Enum& describe(record::Tag<LineStyle>);

// The sample a legend entry shows: a node with its fill and border colours...
struct NodeSwatch {
  std::optional<std::string> fill;
  std::optional<std::string> stroke;
  bool operator==(const NodeSwatch&) const = default;
};
const record::Struct& describe(record::Tag<NodeSwatch>);

// ...or a line with its colour and pattern.
struct LineSwatch {
  std::string stroke;
  LineStyle pattern = LineStyle::solid;
  bool operator==(const LineSwatch&) const = default;
};
const record::Struct& describe(record::Tag<LineSwatch>);

// Tagged by `swatch`, which stands among the keys of its legend entry.
using Swatch = std::variant<NodeSwatch, LineSwatch>;
const record::Union& describe(record::Tag<Swatch>);

struct LegendEntry {
  std::string label;  // what the entry explains
  Swatch swatch;
  std::uint32_t line = 0;  // the source line of the legend declaration
  bool operator==(const LegendEntry&) const = default;
};
const record::Struct& describe(record::Tag<LegendEntry>);

// What the parser understood of one diagram.
struct DiagramOutline {
  std::optional<std::string> kind;
  std::optional<std::string> title;
  std::vector<OutlineNode> nodes;
  std::vector<OutlineEdge> edges;
  std::vector<Diagnostic> diagnostics;
  std::vector<LegendEntry> legend;  // in source order
  bool operator==(const DiagramOutline&) const;
};
const record::Struct& describe(record::Tag<DiagramOutline>);

// One diagram format of `formats.list`, in the registry's order.
struct FormatEntry {
  std::string id;
  std::string name;
  std::vector<std::string> extensions;
  std::vector<std::string> kinds;
  std::string renderer;  // the pages' drawing engine
  bool operator==(const FormatEntry&) const = default;
};
const record::Struct& describe(record::Tag<FormatEntry>);

}  // namespace zenip::model

// Their codecs are made in model/shared/diagram.cpp alone.
ZENIP_CODEC_MADE_ELSEWHERE(zenip::merge::Conflict);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::Severity);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::Diagnostic);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::OutlineNode);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::Arrow);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::OutlineEdge);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::LineStyle);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::NodeSwatch);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::LineSwatch);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::Swatch);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::LegendEntry);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::DiagramOutline);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::FormatEntry);
