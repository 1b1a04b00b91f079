#include "server/http/diagram_room.hpp"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/text.hpp"

namespace zenip::server::http {
namespace {

struct Size {
  int width = 0;
  int height = 0;
};

// The measures of Mermaid's drawing as the pages have it draw: a node of one line of
// text, the gap between ranks and between nodes of one rank, a sequence's actor box, a
// message's row, a class's title and member rows.
constexpr int node_height = 54;
constexpr int rank_gap = 31;
constexpr int node_gap = 26;
constexpr int side_gap = 50;
constexpr int margin = 16;
constexpr int letter_width = 8;
constexpr int node_padding = 32;
constexpr int node_least_width = 60;
constexpr int actor_width = 150;
constexpr int actor_gap = 50;
constexpr int sequence_margin = 50;
constexpr int label_gap = 70;
constexpr int decision_per_letter = 9;
constexpr int decision_base = 80;
constexpr int actor_height = 65;
constexpr int message_row = 42;
// Between the actors at the top and the rows, and under the last row above the actors at the foot.
constexpr int sequence_rows_gap = 69;
constexpr int class_title = 60;
constexpr int member_row = 24;
constexpr int class_gap = 70;
// The frame about the drawing: its border, its zoom buttons' row and its padding; a
// legend's row under it.
constexpr int frame = 2 + 34 + 32;
constexpr int legend_row = 40;

// Whether the flowchart's first line lays its ranks out across (LR, RL) rather than down.
bool across(std::string_view source) {
  for (const auto line : text::split_lines(source)) {
    const auto trimmed = text::trim(line);
    if (trimmed.empty() || trimmed.starts_with("%%") || trimmed.starts_with("---")) continue;
    return trimmed.find(" LR") != std::string_view::npos || trimmed.find(" RL") != std::string_view::npos;
  }
  return false;
}

// The rank of each node: the longest chain of edges leading to it, edges that close a
// cycle left out (as the layout reverses them).
std::vector<std::size_t> ranks(const model::DiagramOutline& outline) {
  std::map<std::string_view, std::size_t> index;
  for (std::size_t i = 0; i < outline.nodes.size(); ++i) index.emplace(outline.nodes[i].key, i);
  std::vector<std::vector<std::size_t>> next(outline.nodes.size());
  for (const auto& edge : outline.edges) {
    const auto from = index.find(edge.from);
    const auto to = index.find(edge.to);
    if (from != index.end() && to != index.end() && from->second != to->second) next[from->second].push_back(to->second);
  }
  // Depth first from each node, in source order: an edge to a node still on the path
  // closes a cycle. What is left is acyclic, ranked in the order the search finished.
  enum class Mark { unseen, on_path, done };
  std::vector<Mark> marks(next.size(), Mark::unseen);
  std::vector<std::size_t> finished;
  std::vector<std::vector<std::size_t>> kept(next.size());
  for (std::size_t root = 0; root < next.size(); ++root) {
    if (marks[root] != Mark::unseen) continue;
    std::vector<std::pair<std::size_t, std::size_t>> path{{root, 0}};
    marks[root] = Mark::on_path;
    while (!path.empty()) {
      auto& [node, at] = path.back();
      if (at == next[node].size()) {
        marks[node] = Mark::done;
        finished.push_back(node);
        path.pop_back();
        continue;
      }
      const std::size_t to = next[node][at++];
      if (marks[to] == Mark::on_path) continue;
      kept[node].push_back(to);
      if (marks[to] == Mark::unseen) {
        marks[to] = Mark::on_path;
        path.emplace_back(to, 0);
      }
    }
  }
  std::vector<std::size_t> rank(next.size(), 0);
  for (auto node = finished.rbegin(); node != finished.rend(); ++node) {
    for (const std::size_t to : kept[*node]) rank[to] = std::max(rank[to], rank[*node] + 1);
  }
  return rank;
}

// Whether the source draws `key` as a decision: a diamond, about as tall as its text is wide.
bool decision(std::string_view source, std::string_view key) {
  const std::string opened = std::string(key) + "{";
  for (std::size_t at = source.find(opened); at != std::string_view::npos; at = source.find(opened, at + 1)) {
    const bool starts = at == 0 || !(std::isalnum(static_cast<unsigned char>(source[at - 1])) || source[at - 1] == '_');
    if (starts) return true;
  }
  return false;
}

// The letters of a text: the bytes of its UTF-8 that start a character.
int letters(std::string_view text) {
  return static_cast<int>(std::count_if(text.begin(), text.end(), [](char byte) { return (static_cast<unsigned char>(byte) & 0xC0U) != 0x80U; }));
}

int node_height_of(const model::DiagramEntry& diagram, const model::OutlineNode& node) {
  if (!decision(diagram.source, node.key)) return node_height;
  return std::max(node_height, letters(node.label) * decision_per_letter + decision_base);
}

int node_width_of(const model::DiagramEntry& diagram, const model::OutlineNode& node) {
  if (decision(diagram.source, node.key)) return node_height_of(diagram, node);
  return std::max(node_least_width, letters(node.label) * letter_width + node_padding);
}

Size flowchart_size(const model::DiagramEntry& diagram) {
  const auto rank = ranks(diagram.outline);
  if (rank.empty()) return {};
  // Down the page, the ranks stand one under the other, each as tall as its tallest node,
  // a gap between them that makes room for an edge's label, each as wide as its nodes
  // side by side; across the page the same turned.
  std::map<std::size_t, int> tallest;
  std::map<std::size_t, int> widest;
  std::map<std::size_t, int> row_width;
  std::map<std::size_t, int> row_height;
  for (std::size_t i = 0; i < rank.size(); ++i) {
    const auto& node = diagram.outline.nodes[i];
    const int height = node_height_of(diagram, node);
    const int width = node_width_of(diagram, node);
    tallest[rank[i]] = std::max(tallest[rank[i]], height);
    widest[rank[i]] = std::max(widest[rank[i]], width);
    row_width[rank[i]] += width + (row_width.contains(rank[i]) ? side_gap : 0);
    row_height[rank[i]] += height + (row_height.contains(rank[i]) ? node_gap : 0);
  }
  Size size;
  if (across(diagram.source)) {
    for (const auto& [at, each] : widest) size.width += each + (at > 0 ? side_gap : 0);
    for (const auto& [_, each] : row_height) size.height = std::max(size.height, each);
    size.width += margin;
    size.height += margin;
    return size;
  }
  std::map<std::string_view, std::size_t> index;
  for (std::size_t i = 0; i < diagram.outline.nodes.size(); ++i) index.emplace(diagram.outline.nodes[i].key, i);
  // An edge's label stands beside the rank it leads to, widening it; an edge leading
  // back up the ranks is drawn around them, beside the whole drawing.
  std::map<std::size_t, bool> labelled;
  int around = 0;
  for (const auto& edge : diagram.outline.edges) {
    const auto from = index.find(edge.from);
    const auto to = index.find(edge.to);
    if (from == index.end() || to == index.end()) continue;
    if (rank[to->second] <= rank[from->second]) around += 2 * side_gap;
    if (!edge.label || edge.label->empty()) continue;
    labelled[rank[to->second]] = true;
    row_width[rank[to->second]] += letters(*edge.label) * letter_width + margin;
  }
  for (const auto& [at, each] : tallest) size.height += each + (at > 0 ? rank_gap + (labelled[at] ? label_gap : 0) : 0);
  for (const auto& [_, each] : row_width) size.width = std::max(size.width, each);
  size.width += around + margin;
  size.height += margin;
  return size;
}

Size sequence_size(const model::DiagramOutline& outline) {
  // The actors stand side by side at the top and again at the foot, each message a row
  // between.
  const int actors = static_cast<int>(outline.nodes.size());
  return {actors * actor_width + (actors - 1) * actor_gap + 2 * sequence_margin,
          2 * actor_height + static_cast<int>(outline.edges.size()) * message_row + sequence_rows_gap + margin};
}

Size class_size(const model::DiagramEntry& diagram) {
  const auto rank = ranks(diagram.outline);
  std::map<std::size_t, int> tallest;
  std::map<std::size_t, int> row_width;
  for (std::size_t i = 0; i < rank.size(); ++i) {
    const auto& node = diagram.outline.nodes[i];
    const int height = class_title + static_cast<int>(node.members.size()) * member_row;
    int longest = letters(node.label);
    for (const auto& member : node.members) longest = std::max(longest, letters(member));
    tallest[rank[i]] = std::max(tallest[rank[i]], height);
    row_width[rank[i]] += longest * letter_width + node_padding + (row_width.contains(rank[i]) ? class_gap : 0);
  }
  Size size;
  for (const auto& [_, each] : tallest) size.height += each;
  size.height += static_cast<int>(tallest.size() > 0 ? tallest.size() - 1 : 0) * class_gap + margin;
  for (const auto& [_, each] : row_width) size.width = std::max(size.width, each);
  size.width += margin;
  return size;
}

}  // namespace

std::optional<DiagramRoom> diagram_room(const model::DiagramEntry& diagram) {
  if (diagram.format != "mermaid" || !diagram.outline.kind || diagram.outline.nodes.empty()) return std::nullopt;
  const auto& kind = *diagram.outline.kind;
  Size drawing;
  if (kind == "flowchart") drawing = flowchart_size(diagram);
  else if (kind == "sequence") drawing = sequence_size(diagram.outline);
  else if (kind == "class") drawing = class_size(diagram);
  if (drawing.width <= 0 || drawing.height <= 0) return std::nullopt;
  return DiagramRoom{drawing.width, drawing.height, frame + (diagram.outline.legend.empty() ? 0 : legend_row)};
}

}  // namespace zenip::server::http
