#include "server/http/diagram_room.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/text.hpp"

namespace zenip::server::http {
namespace {

struct Size {
  double width = 0;
  double height = 0;
};

// The measures of Mermaid's drawing as the pages have it draw, read off Chromium's
// drawings: its text is 14 px, in the sans-serif face the system gives for the
// diagrams' faces (DejaVu Sans on a Linux desktop without them); a flowchart's box is
// as wide whatever its text, which wraps inside it, a line of 16 px each; a decision is
// a square turned, as wide as it is tall; the whole drawn 8 px inside its edge.
constexpr double text_size = 14;
constexpr double line_height = 16;
constexpr double edge = 8;
constexpr double box_width = 152;
constexpr double box_padding = 24;
constexpr double box_text_width = 120;
constexpr double decision_least = 147;
constexpr double label_text_width = 200;
constexpr double label_padding_x = 16;
constexpr double label_padding_y = 8;
// Between the ranks, and between two nodes of a rank; with an edge's label the label
// stands in a rank of its own between, a quarter of the gap each side less a little.
constexpr double rank_gap = 50;
constexpr double node_gap = 50;
constexpr double label_gap = 2;
constexpr double label_beside_label = 6;
// A subgraph's frame along the ranks and beside them: down the page its title's row and
// padding, across it its padding either side.
constexpr double cluster_along_down = 72;
constexpr double cluster_beside_down = 40;
constexpr double cluster_along_across = 60;
constexpr double cluster_beside_across = 52;
// A state's box of one line, and the dots of the start and the end.
constexpr double state_width = 136;
constexpr double state_height = 32;
constexpr double state_dot = 14;
// A sequence: the actors' boxes at the top and again at the foot and the room about
// them, each message a row; two actors at least this far apart, or as far as the longest
// message between them needs.
constexpr double actor_width = 150;
constexpr double actor_apart = 200;
constexpr double sequence_sides = 100;
constexpr double message_padding = 70;
constexpr double sequence_frame = 215;
constexpr double message_row = 42;
// A note's row; a block's (loop, alt, opt...) row of its title, and each of its further
// parts' (else, and); a note beside the first or the last actor widens the drawing.
constexpr double note_row = 46;
constexpr double block_row = 55;
constexpr double block_part_row = 45;
constexpr double note_beside = 100;
// A class: its box with its title, one row a member and a little more about them; its
// title in bold.
constexpr double class_empty = 76;
constexpr double class_members = 9;
constexpr double member_row = 19;
constexpr double class_padding = 24;
constexpr double bold = 1.15;
// The frame about the drawing: its border, its zoom buttons' row and its padding; a
// legend's row under it.
constexpr int frame = 2 + 34 + 32;
constexpr int legend_row = 40;

// The advance of each printable ASCII character in the face, in thousandths of its size;
// other characters as a lower-case letter.
constexpr std::array<int, 95> advances{318,  401, 460, 838, 636, 950, 780, 275, 390, 390, 500, 838, 318, 361, 318, 337,
                                       636,  636, 636, 636, 636, 636, 636, 636, 636, 636, 337, 337, 838, 838, 838, 531,
                                       1000, 684, 686, 698, 770, 632, 575, 775, 752, 295, 295, 656, 557, 863, 748, 787,
                                       603,  787, 695, 635, 611, 732, 684, 989, 685, 611, 685, 390, 337, 390, 838, 500,
                                       500,  613, 635, 550, 635, 615, 352, 635, 634, 278, 278, 579, 278, 974, 634, 612,
                                       635,  635, 411, 521, 392, 634, 592, 818, 592, 592, 525, 636, 337, 636, 838};
constexpr int other_advance = 620;

double text_width(std::string_view text) {
  int units = 0;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 32 && byte < 127)
      units += advances[byte - 32];
    else if ((byte & 0xC0U) != 0x80U && byte >= 0x80)
      units += other_advance;  // a character's first byte
  }
  return units * text_size / 1000;
}

// The lines a text takes wrapped at `limit` as Mermaid wraps it: word by word, a word
// wider than the limit broken where it reaches it; a line break written in it kept.
struct Wrapped {
  int lines = 0;
  double widest = 0;
};

Wrapped wrapped(std::string_view text, double limit) {
  std::vector<std::string> written{""};
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t open = text.find('<', at);
    if (open == std::string_view::npos) {
      written.back() += text.substr(at);
      break;
    }
    written.back() += text.substr(at, open - at);
    const std::size_t close = text.find('>', open);
    const auto tag = text.substr(open, close == std::string_view::npos ? std::string_view::npos : close - open + 1);
    if (tag.starts_with("<br"))
      written.emplace_back();
    else
      written.back() += tag;
    at = close == std::string_view::npos ? text.size() : close + 1;
  }
  Wrapped out;
  const double space = text_width(" ");
  for (const auto& line : written) {
    double width = 0;
    bool empty = true;
    ++out.lines;
    for (std::size_t from = 0; from < line.size();) {
      std::size_t to = line.find(' ', from);
      if (to == std::string::npos) to = line.size();
      const std::string_view word = std::string_view(line).substr(from, to - from);
      from = to + 1;
      if (word.empty()) continue;
      double each = text_width(word);
      if (!empty && width + space + each <= limit) {
        width += space + each;
        continue;
      }
      if (!empty) {
        out.widest = std::max(out.widest, width);
        ++out.lines;
      }
      while (each > limit) {
        ++out.lines;
        each -= limit;
        out.widest = limit;
      }
      width = each;
      empty = false;
    }
    out.widest = std::max(out.widest, width);
  }
  return out;
}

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
    if (from != index.end() && to != index.end() && from->second != to->second)
      next[from->second].push_back(to->second);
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

// The brackets the source opens `key`'s text with, which give its shape: "[" a box,
// "{" a decision, "((" a circle, "[(" a cylinder...; none where it writes none.
std::string_view shape_of(std::string_view source, std::string_view key) {
  for (std::size_t at = source.find(key); at != std::string_view::npos; at = source.find(key, at + 1)) {
    const bool starts = at == 0 || !(std::isalnum(static_cast<unsigned char>(source[at - 1])) || source[at - 1] == '_');
    const std::string_view after = source.substr(at + key.size());
    if (!starts || after.empty()) continue;
    for (const std::string_view shape : {"[[", "[(", "((", "([", "{{", "[", "(", "{", ">"}) {
      if (after.starts_with(shape)) return shape;
    }
  }
  return {};
}

// The size of each shape but the box and the decision for its first line of text, read
// off Chromium's drawings: a circle round its text, the others of their own width.
struct ShapeSize {
  std::string_view shape;
  double width;
  double height;
};

constexpr std::array<ShapeSize, 5> shape_sizes{
    {{"([", 170, 40}, {"(", 150, 46}, {"[[", 164, 28}, {">", 172, 40}, {"[(", 144, 71}}};
constexpr double circle_padding = 18;

// A node's box, down the page and across: a box of the one width, as tall as its lines;
// a decision a square as tall as its lines and the width of a box.
Size node_size(const model::DiagramEntry& diagram, const model::OutlineNode& node) {
  const std::string_view label = node.label.empty() ? std::string_view(node.key) : std::string_view(node.label);
  const auto lines = wrapped(label, box_text_width);
  const double more = (lines.lines - 1) * line_height;
  const std::string_view shape = shape_of(diagram.source, node.key);
  if (shape == "{") {
    const double side = decision_least + lines.lines * line_height;
    return {side, side};
  }
  if (shape == "((") {
    const double side = std::max(lines.widest, lines.lines * line_height) + circle_padding;
    return {side, side};
  }
  for (const auto& each : shape_sizes) {
    if (each.shape == shape) return {each.width, each.height + more};
  }
  return {box_width, box_padding + lines.lines * line_height};
}

Size label_size(std::string_view label) {
  const auto lines = wrapped(label, label_text_width);
  return {lines.widest + label_padding_x, lines.lines * line_height + label_padding_y};
}

// The extent of a row of boxes side by side, `gap` between each two.
double row_extent(const std::vector<double>& extents, double gap) {
  double total = 0;
  for (const double each : extents) total += each;
  return extents.empty() ? 0 : total + static_cast<double>(extents.size() - 1) * gap;
}

// What stands in a rank beside its nodes: an edge passing through it to a later rank,
// its label with it in the first rank it passes. Dagre keeps `node_gap` between two
// nodes, `edge_gap` between two passing edges, and half of each between one of each.
struct InRank {
  double beside = 0;
  bool passing = false;
};

constexpr double edge_gap = 20;
constexpr double passing_least = 20;

double rank_extent(const std::vector<InRank>& items) {
  double total = 0;
  for (std::size_t i = 0; i < items.size(); ++i) {
    total += items[i].beside;
    if (i == 0) continue;
    const int passing = (items[i - 1].passing ? 1 : 0) + (items[i].passing ? 1 : 0);
    total += passing == 0 ? node_gap : passing == 2 ? edge_gap : (node_gap + edge_gap) / 2;
  }
  return total;
}

// How a drawing laid out in ranks sizes its nodes and the gaps its labels make.
struct Look {
  std::function<Size(const model::OutlineNode&)> node;
  double label_gap = 0;
  double label_beside_label = 0;
};

Size ranked_size(const model::DiagramOutline& outline, bool sideways, std::size_t subgraphs, const Look& look) {
  const auto rank = ranks(outline);
  if (rank.empty()) return {};
  // Along: the extent in the direction the ranks follow one another (down, or across);
  // beside: the extent of a rank.
  const auto along = [&](const Size& size) { return sideways ? size.width : size.height; };
  const auto beside = [&](const Size& size) { return sideways ? size.height : size.width; };
  const std::size_t last = *std::max_element(rank.begin(), rank.end());
  std::vector<double> rank_along(last + 1, 0);
  std::vector<std::vector<InRank>> in_rank(last + 1);
  for (std::size_t i = 0; i < rank.size(); ++i) {
    const Size size = look.node(outline.nodes[i]);
    rank_along[rank[i]] = std::max(rank_along[rank[i]], along(size));
    in_rank[rank[i]].push_back({beside(size), false});
  }
  // An edge's label between two ranks next to each other stands in a rank of its own
  // between them, the labels of one gap side by side as passing edges stand; an edge
  // that passes ranks takes room in each, its label in the first.
  std::map<std::string_view, std::size_t> index;
  for (std::size_t i = 0; i < outline.nodes.size(); ++i) index.emplace(outline.nodes[i].key, i);
  std::vector<double> gap_label(last + 1, 0);
  std::vector<std::vector<InRank>> in_gap(last + 1);
  for (const auto& edge : outline.edges) {
    const auto from = index.find(edge.from);
    const auto to = index.find(edge.to);
    if (from == index.end() || to == index.end()) continue;
    const std::size_t low = std::min(rank[from->second], rank[to->second]);
    const std::size_t high = std::max(rank[from->second], rank[to->second]);
    const bool labelled = edge.label && !edge.label->empty();
    const Size label = labelled ? label_size(*edge.label) : Size{};
    for (std::size_t at = low + 1; at < high; ++at)
      in_rank[at].push_back({std::max(passing_least, at == low + 1 ? beside(label) : 0), true});
    if (!labelled || high != low + 1) continue;
    // Labels side by side in one gap push the next rank a little further off each.
    gap_label[low] =
        std::max(gap_label[low], along(label) + look.label_gap) + (in_gap[low].empty() ? 0 : look.label_beside_label);
    in_gap[low].push_back({beside(label), true});
  }
  double length = 0;
  double breadth = 0;
  for (std::size_t at = 0; at <= last; ++at) {
    length += rank_along[at] + (at < last ? rank_gap + gap_label[at] : 0);
    breadth = std::max({breadth, rank_extent(in_rank[at]), rank_extent(in_gap[at])});
  }
  // Each subgraph frames its nodes: a title's row along, padding beside.
  length += static_cast<double>(subgraphs) * (sideways ? cluster_along_across : cluster_along_down);
  if (subgraphs > 0) breadth += sideways ? cluster_beside_across : cluster_beside_down;
  length += 2 * edge;
  breadth += 2 * edge;
  return sideways ? Size{length, breadth} : Size{breadth, length};
}

Size flowchart_size(const model::DiagramEntry& diagram) {
  // A subgraph's own node is its frame, not a box of a rank.
  model::DiagramOutline outline;
  outline.edges = diagram.outline.edges;
  std::size_t subgraphs = 0;
  for (const auto& node : diagram.outline.nodes) {
    if (node.stereotype == "subgraph")
      ++subgraphs;
    else
      outline.nodes.push_back(node);
  }
  const Look look{[&](const model::OutlineNode& node) { return node_size(diagram, node); }, label_gap,
                  label_beside_label};
  return ranked_size(outline, across(diagram.source), subgraphs, look);
}

// A state diagram, which the outline does not read: its states, its start and its end
// each a node, its transitions the edges with their labels; whether it runs across.
struct States {
  model::DiagramOutline outline;
  bool sideways = false;
  std::size_t composites = 0;
};

constexpr std::string_view start_key = "[*] start";
constexpr std::string_view end_key = "[*] end";

States states_of(std::string_view source) {
  States states;
  std::map<std::string, std::size_t, std::less<>> index;
  const auto node = [&](std::string_view key,
                        std::optional<std::string_view> label = std::nullopt) -> model::OutlineNode& {
    auto found = index.find(key);
    if (found == index.end()) {
      found = index.emplace(std::string(key), states.outline.nodes.size()).first;
      model::OutlineNode added;
      added.key = std::string(key);
      added.label = std::string(key);
      states.outline.nodes.push_back(std::move(added));
    }
    auto& each = states.outline.nodes[found->second];
    if (label) each.label = std::string(*label);
    return each;
  };
  bool in_note = false;
  for (const auto raw : text::split_lines(source)) {
    const auto line = text::trim(raw);
    const auto lowered = text::ascii_lowered(line);
    if (in_note) {
      in_note = lowered != "end note";
      continue;
    }
    if (line.empty() || line.starts_with("%%") || lowered.starts_with("statediagram") || line == "}" || line == "--")
      continue;
    if (lowered.starts_with("direction ")) {
      states.sideways = lowered.ends_with(" lr") || lowered.ends_with(" rl");
      continue;
    }
    if (lowered.starts_with("note ")) {
      in_note = line.find(':') == std::string_view::npos;
      continue;
    }
    if (lowered.starts_with("state ")) {
      auto rest = text::trim(line.substr(6));
      if (rest.ends_with("{")) {
        ++states.composites;
        continue;
      }
      if (rest.starts_with("\"")) {
        const auto close = rest.find('"', 1);
        const auto as = rest.find(" as ", close == std::string_view::npos ? 0 : close);
        if (close != std::string_view::npos && as != std::string_view::npos)
          node(text::trim(rest.substr(as + 4)), rest.substr(1, close - 1));
        continue;
      }
      node(text::trim(rest.substr(0, rest.find(' '))));
      continue;
    }
    const auto arrow = line.find("-->");
    const auto colon = line.find(':', arrow == std::string_view::npos ? 0 : arrow);
    if (arrow == std::string_view::npos) {
      // "Key : what it does" writes the state's text under its name.
      if (colon != std::string_view::npos) node(text::trim(line.substr(0, colon)), text::trim(line.substr(colon + 1)));
      continue;
    }
    auto from = text::trim(line.substr(0, arrow));
    auto to = text::trim(
        line.substr(arrow + 3, colon == std::string_view::npos ? std::string_view::npos : colon - arrow - 3));
    if (from.empty() || to.empty()) continue;
    const std::string from_key(from == "[*]" ? start_key : from);
    const std::string to_key(to == "[*]" ? end_key : to);
    node(from_key);
    node(to_key);
    model::OutlineEdge edge;
    edge.from = from_key;
    edge.to = to_key;
    if (colon != std::string_view::npos && !text::trim(line.substr(colon + 1)).empty())
      edge.label = std::string(text::trim(line.substr(colon + 1)));
    states.outline.edges.push_back(std::move(edge));
  }
  return states;
}

Size state_size(const model::DiagramEntry& diagram) {
  const States states = states_of(diagram.source);
  // A state a box of the one width as tall as its lines; the start and the end dots.
  const Look look{
      [](const model::OutlineNode& node) {
        if (node.key == start_key || node.key == end_key) return Size{state_dot, state_dot};
        return Size{state_width, state_height + (wrapped(node.label, box_text_width).lines - 1) * line_height};
      },
      0, 0};
  return ranked_size(states.outline, states.sideways, states.composites, look);
}

// The first word of a line of a diagram's source, in lower case, and what follows it.
struct Statement {
  std::string word;
  std::string_view rest;
};

Statement statement_of(std::string_view line) {
  const auto trimmed = text::trim(line);
  const std::size_t end = std::min(trimmed.find_first_of(" \t:"), trimmed.size());
  return {text::ascii_lowered(trimmed.substr(0, end)), text::trim(trimmed.substr(end))};
}

Size sequence_size(const model::DiagramEntry& diagram) {
  const auto& outline = diagram.outline;
  // The actors stand side by side at the top and again at the foot, each message a row
  // between; two actors next to each other as far apart as their longest message needs.
  std::map<std::string_view, std::size_t> index;
  for (std::size_t i = 0; i < outline.nodes.size(); ++i) index.emplace(outline.nodes[i].key, i);
  std::vector<double> apart(outline.nodes.size() > 1 ? outline.nodes.size() - 1 : 0, actor_apart);
  for (const auto& edge : outline.edges) {
    const auto from = index.find(edge.from);
    const auto to = index.find(edge.to);
    if (from == index.end() || to == index.end() || from->second == to->second || !edge.label) continue;
    const std::size_t low = std::min(from->second, to->second);
    const std::size_t high = std::max(from->second, to->second);
    // A message across several actors spreads its width over the gaps it crosses.
    const double each = (text_width(*edge.label) + message_padding) / static_cast<double>(high - low);
    for (std::size_t at = low; at < high; ++at) apart[at] = std::max(apart[at], each);
  }
  double width = actor_width + sequence_sides;
  for (const double each : apart) width += each;
  double height = sequence_frame + static_cast<double>(outline.edges.size()) * message_row;
  // Notes and blocks, which the outline leaves out, each a row of their own.
  const std::string first = text::ascii_lowered(outline.nodes.front().key);
  const std::string last = text::ascii_lowered(outline.nodes.back().key);
  bool left = false;
  bool right = false;
  for (const auto line : text::split_lines(diagram.source)) {
    const auto [word, rest] = statement_of(line);
    if (word == "note") {
      height += note_row;
      const auto where = text::ascii_lowered(rest);
      left = left || where.starts_with("left of " + first);
      right = right || where.starts_with("right of " + last);
    } else if (word == "loop" || word == "alt" || word == "opt" || word == "par" || word == "critical" ||
               word == "break") {
      height += block_row;
    } else if (word == "else" || word == "and" || word == "option") {
      height += block_part_row;
    }
  }
  width += (left ? note_beside : 0) + (right ? note_beside : 0);
  return {width, height};
}

// A member as the class's box writes it: a method's result after a colon.
std::string member_shown(std::string_view member) {
  const auto close = member.rfind(')');
  if (close == std::string_view::npos || close + 1 >= member.size()) return std::string(member);
  const auto result = text::trim(member.substr(close + 1));
  if (result.empty()) return std::string(member);
  return std::string(member.substr(0, close + 1)) + " : " + std::string(result);
}

Size class_size(const model::DiagramEntry& diagram) {
  const auto& outline = diagram.outline;
  const auto rank = ranks(outline);
  if (rank.empty()) return {};
  const std::size_t last = *std::max_element(rank.begin(), rank.end());
  std::vector<double> tallest(last + 1, 0);
  std::vector<std::vector<double>> widths(last + 1);
  for (std::size_t i = 0; i < rank.size(); ++i) {
    const auto& node = outline.nodes[i];
    const double height =
        class_empty +
        (node.members.empty() ? 0 : class_members + static_cast<double>(node.members.size()) * member_row);
    double widest = text_width(node.label.empty() ? node.key : node.label) * bold;
    for (const auto& member : node.members) widest = std::max(widest, text_width(member_shown(text::trim(member))));
    tallest[rank[i]] = std::max(tallest[rank[i]], height);
    widths[rank[i]].push_back(widest + class_padding);
  }
  std::map<std::string_view, std::size_t> index;
  for (std::size_t i = 0; i < outline.nodes.size(); ++i) index.emplace(outline.nodes[i].key, i);
  std::vector<double> gap_label(last + 1, 0);
  for (const auto& edge : outline.edges) {
    if (!edge.label || edge.label->empty()) continue;
    const auto from = index.find(edge.from);
    const auto to = index.find(edge.to);
    if (from == index.end() || to == index.end()) continue;
    const std::size_t low = std::min(rank[from->second], rank[to->second]);
    if (std::max(rank[from->second], rank[to->second]) != low + 1) continue;
    gap_label[low] = std::max(gap_label[low], label_size(*edge.label).height);
  }
  Size size;
  for (std::size_t at = 0; at <= last; ++at) {
    size.height += tallest[at] + (at < last ? rank_gap + gap_label[at] : 0);
    size.width = std::max(size.width, row_extent(widths[at], node_gap));
  }
  return {size.width + 2 * edge, size.height + 2 * edge};
}

// A length an SVG picture's attribute gives in CSS pixels ("120", "120px"); none for a
// relative one or none given.
std::optional<double> svg_pixels(std::string_view tag, std::string_view name) {
  for (std::size_t at = tag.find(name); at != std::string_view::npos; at = tag.find(name, at + 1)) {
    if (at == 0 || !text::is_ascii_space(tag[at - 1])) continue;
    auto rest = text::trim_ascii(tag.substr(at + name.size()));
    if (!rest.starts_with('=')) continue;
    rest = text::trim_ascii(rest.substr(1));
    if (rest.empty() || (rest[0] != '"' && rest[0] != '\'')) return std::nullopt;
    const auto value = text::trim_ascii(rest.substr(1, rest.find(rest[0], 1) - 1));
    const auto number = value.ends_with("px") ? value.substr(0, value.size() - 2) : value;
    double parsed = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), parsed);
    if (error != std::errc() || end != number.data() + number.size() || !(parsed > 0)) return std::nullopt;
    return parsed;
  }
  return std::nullopt;
}

// An SVG picture's size as the pages give it (svg_picture.ts): its width and height,
// a side it leaves out from its viewBox, 300 by 150 where it tells neither.
Size svg_size(std::string_view source) {
  std::size_t open = source.find("<svg");
  while (open != std::string_view::npos && open + 4 < source.size() && !text::is_ascii_space(source[open + 4]) &&
         source[open + 4] != '>')
    open = source.find("<svg", open + 1);
  if (open == std::string_view::npos) return {};
  const auto close = source.find('>', open);
  const std::string_view tag =
      source.substr(open, close == std::string_view::npos ? std::string_view::npos : close - open);
  auto width = svg_pixels(tag, "width");
  auto height = svg_pixels(tag, "height");
  std::vector<double> box;
  if (const auto at = tag.find("viewBox"); at != std::string_view::npos) {
    const auto quote = tag.find_first_of("\"'", at);
    const auto end = quote == std::string_view::npos ? quote : tag.find(tag[quote], quote + 1);
    if (end != std::string_view::npos) {
      std::string_view values = tag.substr(quote + 1, end - quote - 1);
      while (!values.empty()) {
        const auto from = values.find_first_not_of(" \t\n\r,");
        if (from == std::string_view::npos) break;
        values.remove_prefix(from);
        double each = 0;
        const auto [next, error] = std::from_chars(values.data(), values.data() + values.size(), each);
        if (error != std::errc()) break;
        box.push_back(each);
        values.remove_prefix(static_cast<std::size_t>(next - values.data()));
      }
    }
  }
  if (box.size() == 4 && box[2] > 0 && box[3] > 0) {
    const double ratio = box[3] / box[2];
    if (!width) width = height ? *height / ratio : 300;
    if (!height) height = *width * ratio;
  }
  return {width.value_or(300), height.value_or(150)};
}

}  // namespace

std::optional<DiagramRoom> diagram_room(const model::DiagramEntry& diagram) {
  if (diagram.format == "svg") {
    const Size picture = svg_size(diagram.source);
    const int width = static_cast<int>(std::lround(picture.width));
    const int height = static_cast<int>(std::lround(picture.height));
    if (width <= 0 || height <= 0) return std::nullopt;
    return DiagramRoom{width, height, frame, 0, 0};
  }
  if (diagram.format != "mermaid" || !diagram.outline.kind) return std::nullopt;
  const auto& kind = *diagram.outline.kind;
  if (kind != "state" && diagram.outline.nodes.empty()) return std::nullopt;
  Size drawing;
  if (kind == "flowchart")
    drawing = flowchart_size(diagram);
  else if (kind == "sequence")
    drawing = sequence_size(diagram);
  else if (kind == "class")
    drawing = class_size(diagram);
  else if (kind == "state")
    drawing = state_size(diagram);
  const int width = static_cast<int>(std::lround(drawing.width));
  const int height = static_cast<int>(std::lround(drawing.height));
  if (width <= 0 || height <= 0) return std::nullopt;
  return DiagramRoom{width, height, frame + (diagram.outline.legend.empty() ? 0 : legend_row), width * 3 / 5, width * 3 / 4};
}

double drawn_width(const DiagramRoom& room, double column) {
  if (column >= room.least_width) return std::clamp(column, 0.0, static_cast<double>(room.width));
  return room.scroll_width;
}

}  // namespace zenip::server::http
