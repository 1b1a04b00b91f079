/*
 * Turns a flowchart text into nodes, edges and diagnostics, one line at a time. Keyword lines are
 * handled or skipped first; what remains is a chain of node groups joined by operators. The chain
 * is searched in a masked copy and cut from the original at the same offsets, then the groups are
 * read into nodes and neighbouring groups are joined by edges. The stack of open subgraphs and the
 * current line number carry over between steps, so lines must be read in their written order.
 */
#include "format/mermaid/flowchart.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>

#include "core/text.hpp"
#include "format/chars.hpp"
#include "format/outline.hpp"

namespace zenip::format::mermaid {
namespace {

using model::OutlineEdge;
using model::OutlineNode;

// What hides inside quotes, brackets or pipes: the masked copy keeps positions but
// hides it, so operators and `&` are only seen at the statement's own level.
constexpr char32_t hidden = U'\u0001';

bool is_operator_char(char32_t c) {
  return c == U'-' || c == U'.' || c == U'<' || c == U'=' || c == U'>' || c == U'~';
}

bool is_class_name_char(char32_t c) {
  return !is_white_space(c) && !is_operator_char(c) &&
         std::u32string_view(U"&|\"()[]{}:;").find(c) == std::u32string_view::npos;
}

// The end of the class name that starts at `from`, just after a ":::". A dash
// joins its words ("with-s1c") but one that runs into an operator ("cls-->B")
// ends it.
std::size_t class_name_end(std::u32string_view chars, std::size_t from) {
  // In `A:::cls-->B` the scan starts at 4 and stops at 7, where the dash is followed by another
  // dash. The operator therefore stays visible to find_operators. With no name after the colons
  // the result is `from` itself.
  std::size_t i = from;
  while (i < chars.size()) {
    if (is_class_name_char(chars[i])) {
      ++i;
    } else if (chars[i] == U'-' && i > from && i + 1 < chars.size() && is_class_name_char(chars[i + 1])) {
      ++i;
    } else {
      break;
    }
  }
  return i;
}

// A class name is hidden with what is nested: its dashes are no operators.
std::u32string mask_nested(std::u32string_view chars) {
  // Quotes are handled first, so a bracket or pipe inside them changes no state. The delimiters
  // themselves stay visible, which read_chain needs to find the pipes around a label.
  std::u32string out(chars);
  bool in_quotes = false, in_pipes = false;
  std::size_t depth = 0;
  for (std::size_t i = 0; i < chars.size(); ++i) {
    char32_t c = chars[i];
    if (in_quotes) {
      if (c == U'"') {
        in_quotes = false;
      } else {
        out[i] = hidden;
      }
      continue;
    }
    switch (c) {
      case U'"': in_quotes = true; break;
      case U'(': case U'[': case U'{': ++depth; break;
      // Brackets are counted, not matched by kind. The guard keeps a stray closer from wrapping
      // the unsigned depth round to a huge value, which would hide the rest of the statement.
      case U')': case U']': case U'}': if (depth > 0) --depth; break;
      case U'|': in_pipes = !in_pipes; break;
      default:
        if (depth > 0 || in_pipes) {
          out[i] = hidden;
        } else if (chars.substr(i).starts_with(U":::")) {
          auto end = class_name_end(chars, i + 3);
          std::fill(out.begin() + static_cast<std::ptrdiff_t>(i + 3), out.begin() + static_cast<std::ptrdiff_t>(end),
                    hidden);
          // The loop's increment then lands on `end`. As `end` is at least i + 3, the scan moves
          // forward even when the name is empty.
          i = end - 1;
        }
    }
  }
  return out;
}

struct Shape {
  std::u32string_view opener;
  std::optional<std::string_view> name;
};

constexpr std::array<Shape, 12> shapes{{
    {U"(((", "double circle"}, {U"([", "stadium"}, {U"((", "circle"}, {U"[[", "subroutine"},
    {U"[(", "database"}, {U"[/", "parallelogram"}, {U"[\\", "parallelogram"}, {U"{{", "hexagon"},
    {U"[", std::nullopt}, {U"(", "rounded"}, {U"{", "decision"}, {U">", "asymmetric"},
}};

// The shape whose opener stands earliest; the longer opener on one position, then
// the earlier row.
const Shape* find_opener(std::u32string_view chars, std::size_t& at) {
  // In `C((round))` both `((` and `(` match at position 1; the longer wins, giving "circle" and
  // `at` = 1. Without a match `at` is left as it was.
  for (std::size_t i = 0; i < chars.size(); ++i) {
    const Shape* best = nullptr;
    for (const auto& shape : shapes) {
      if (chars.substr(i).starts_with(shape.opener) && (!best || shape.opener.size() > best->opener.size())) {
        best = &shape;
      }
    }
    if (best) {
      at = i;
      return best;
    }
  }
  return nullptr;
}

// Takes the text after the opener, closers included. For `A["f(x)"]` that is `"f(x)"]`: only the
// `]` is stripped, because the quote stops the loop, and the label is `f(x)`. Quotes come off
// before backticks, since a Markdown string has its backticks inside the quotes. When nothing is
// left, as in `A[]`, there is no label.
std::optional<std::string> node_label(std::u32string_view after) {
  constexpr std::u32string_view closers = U"[](){}/\\>";
  while (!after.empty() && closers.find(after.back()) != std::u32string_view::npos) after.remove_suffix(1);
  after = trim_chars(after);
  while (!after.empty() && after.front() == U'"') after.remove_prefix(1);
  while (!after.empty() && after.back() == U'"') after.remove_suffix(1);
  while (!after.empty() && after.front() == U'`') after.remove_prefix(1);
  while (!after.empty() && after.back() == U'`') after.remove_suffix(1);
  after = trim_chars(after);
  if (after.empty()) return std::nullopt;
  return encode_chars(after);
}

// Flags and relation of one operator found in a statement.
struct FlowOperator {
  std::string_view relation;
  std::size_t start = 0, end = 0;
  // Set for exactly `--`, `==` and `-.`, which can be the first half of an operator split around
  // its label.
  bool opens_label = false;
  bool head_at_start = false;
  bool head_at_end = false;
};

bool is_head(char32_t c, bool at_start) {
  return c == U'o' || c == U'x' || (at_start ? c == U'<' : c == U'>');
}

// Needs a non-empty `op`, as both its ends are read. The order of the tests settles mixed cases:
// `<-.->` is bidirectional rather than dotted, and `x==x` is thick rather than cross.
std::string_view operator_relation(std::u32string_view op) {
  auto holds = [&](char32_t c) { return op.find(c) != std::u32string_view::npos; };
  bool head_at_end = is_head(op.back(), false);
  if (holds(U'~')) return "invisible";
  if (op.front() == U'<' && op.back() == U'>') return "bidirectional";
  if (holds(U'=')) return head_at_end ? "thick" : "thick-link";
  if (holds(U'.')) return head_at_end ? "dotted" : "dotted-link";
  if (op.back() == U'x') return "cross";
  if (op.back() == U'o') return "circle";
  if (op.back() == U'>') return "arrow";
  return "link";
}

std::vector<FlowOperator> find_operators(std::u32string_view masked) {
  std::vector<FlowOperator> found;
  std::size_t scan = 0;
  const std::size_t n = masked.size();
  while (scan < n) {
    std::size_t s = scan;
    while (s < n && !is_operator_char(masked[s])) ++s;
    if (s == n) break;
    std::size_t e = s;
    while (e < n && is_operator_char(masked[e])) ++e;
    // A lone `o` or `x` against the run is its head: "A o--o B", "A --x B".
    if (s > 0 && (masked[s - 1] == U'o' || masked[s - 1] == U'x') &&
        (s - 1 == 0 || is_white_space(masked[s - 2]))) {
      --s;
    }
    // White space or the end must follow the letter: in `A---oB` the `o` belongs to the id. `A
    // o--o B` gives the range 2 to 6 with a head at both ends.
    if (e < n && (masked[e] == U'x' || masked[e] == U'o') && (e + 1 == n || is_white_space(masked[e + 1]))) {
      ++e;
    }
    auto op = masked.substr(s, e - s);
    // A run of only `<` and `>` is no operator, which leaves the opener in `A>text]` to
    // find_opener.
    if (op.find_first_of(U"-=.~") != std::u32string_view::npos) {
      found.push_back({operator_relation(op), s, e, op == U"--" || op == U"==" || op == U"-.",
                       is_head(op.front(), true), is_head(op.back(), false)});
    }
    scan = e;
  }
  return found;
}

std::string edge_label_text(std::u32string_view chars) {
  auto text = trim_chars(chars);
  while (!text.empty() && text.front() == U'"') text.remove_prefix(1);
  while (!text.empty() && text.back() == U'"') text.remove_suffix(1);
  return encode_chars(trim_chars(text));
}

constexpr std::size_t max_flowchart_edges = 100000;

// Serves a single text: read resets neither the subgraph stack, the node index nor the cap flag.
class FlowchartReader {
 public:
  void read(std::string_view text) {
    for (const auto& line : diagram_lines(text)) {
      // Must be set before read_line, since nodes, edges, open subgraphs and diagnostics take
      // their line from it.
      line_ = line.number;
      read_line(line.text);
    }
    for (const auto& open : subgraphs_) {
      diagnostics_.push_back(error_at("unclosed `subgraph`, an `end` is missing", open.line));
    }
  }

  std::vector<OutlineNode> nodes_;
  std::vector<OutlineEdge> edges_;
  std::vector<model::Diagnostic> diagnostics_;

 private:
  struct OpenSubgraph {
    std::string title;  // empty for a subgraph without a usable mention
    std::uint32_t line = 0;
  };

  // Only the innermost subgraph counts: inside one without a title the group is empty, even if an
  // outer one has a title.
  std::optional<std::string> current_group() const {
    if (subgraphs_.empty() || subgraphs_.back().title.empty()) return std::nullopt;
    return subgraphs_.back().title;
  }

  void read_line(std::string_view raw) {
    auto line = text::trim(cut_comment(raw));
    line = text::trim(strip_trailing(line, ';'));
    if (line.empty()) return;
    if (match_keyword(line, "flowchart") || match_keyword(line, "graph")) return;
    if (match_keyword(line, "end")) {
      if (subgraphs_.empty()) {
        diagnostics_.push_back(error_at("an `end` without a `subgraph` to close", line_));
      } else {
        subgraphs_.pop_back();
      }
      return;
    }
    if (auto rest = match_keyword(line, "subgraph")) {
      open_subgraph(text::trim(*rest));
      return;
    }
    // These must be passed over before read_chain, which would take their words and dashes for
    // nodes and operators.
    for (auto skipped : {"direction", "style", "classDef", "class", "click", "linkStyle", "accTitle", "accDescr"}) {
      if (match_keyword(line, skipped)) return;
    }
    read_chain(decode_chars(line));
  }

  void open_subgraph(std::string_view mention) {
    auto spec = read_node_spec(mention);
    if (!spec) {
      // Pushed even without a usable id, for instance when the title is several bare words, so
      // that its `end` still has something to close.
      subgraphs_.push_back({"", line_});
      return;
    }
    // Taken before the push, so that the subgraph belongs to the one around it and not to itself.
    auto group = current_group();
    auto at = add_node(nodes_, index_, spec->id, spec->label, group, line_);
    nodes_[at].stereotype = "subgraph";
    subgraphs_.push_back({spec->label ? *spec->label : spec->id, line_});
  }

  void read_chain(const std::u32string& chars) {
    // Thanks to the mask only the second arrow splits `A[a-->b] --> C`; the first is label text.
    const auto masked = mask_nested(chars);
    const auto ops = find_operators(masked);
    const auto group = current_group();
    std::u32string_view all(chars);
    if (ops.empty()) {
      read_node_group(all, group);
      return;
    }
    auto left = read_node_group(all.substr(0, ops[0].start), group);
    const std::size_t n = ops.size();
    for (std::size_t i = 0; i < n;) {
      std::optional<std::string> label;
      const FlowOperator* closing = &ops[i];
      std::size_t next = i + 1;
      // In `A -- text --> B` the first operator opens the label and the second closes it, so both
      // are used up in one step. A `--` with no operator after it is an ordinary link.
      if (ops[i].opens_label && i + 1 < n) {
        label = edge_label_text(all.substr(ops[i].end, ops[i + 1].start - ops[i].end));
        if (label->empty()) label.reset();  // an empty label counts as none
        closing = &ops[i + 1];
        next = i + 2;
      }
      // An operator with no head at all, such as `---`, counts as forward; `<--` is backward and
      // `<-->` is both.
      auto arrow = !ops[i].head_at_start ? model::Arrow::forward
                   : closing->head_at_end ? model::Arrow::both
                                          : model::Arrow::backward;
      std::size_t from = closing->end;
      std::size_t to = next == n ? chars.size() : ops[next].start;
      std::u32string_view masked_segment = std::u32string_view(masked).substr(from, to - from);
      // In `A -->|yes| B` the segment starts at 5 and its pipes are at 0 and 4. The label is the
      // three characters from 6 on, and `from` moves to 10, so the node group is read without the
      // label.
      if (!label) {
        auto first = masked_segment.find(U'|');
        auto second = first == std::u32string_view::npos ? first : masked_segment.find(U'|', first + 1);
        if (second != std::u32string_view::npos) {
          label = edge_label_text(all.substr(from + first + 1, second - first - 1));
          from += second + 1;
        }
      }
      if (label && label->empty()) label.reset();
      auto right = read_node_group(all.substr(from, to - from), group);
      // `A & B --> C & D` makes four edges: A to C, A to D, B to C and B to D. A side without
      // usable nodes makes none, though the other side's nodes are still declared.
      for (const auto& a : left) {
        for (const auto& b : right) {
          if (!room_for_edge()) break;
          // The relation comes from the closing operator, so `-- text -->` is an arrow and not a
          // link.
          edges_.push_back({.from = a, .to = b, .relation = std::string(closing->relation), .arrow = arrow,
                            .label = label, .index = 0, .line = line_});
        }
      }
      // The right group is the left one of the next operator: `A --> B --> C` gives A to B and B
      // to C.
      left = std::move(right);
      i = next;
    }
  }

  // Declares (or updates) each node of an `&` group and gives their keys in order.
  std::vector<std::string> read_node_group(std::u32string_view chars, const std::optional<std::string>& group) {
    const auto masked = mask_nested(chars);
    std::vector<std::string> keys;
    std::size_t start = 0;
    // Runs one step past the last character to read the part after the last `&`; without the size
    // test that part would be lost.
    for (std::size_t i = 0; i <= chars.size(); ++i) {
      if (i < chars.size() && masked[i] != U'&') continue;
      auto part = encode_chars(chars.substr(start, i - start));
      start = i + 1;
      auto spec = read_node_spec(part);
      if (!spec) continue;
      auto at = add_node(nodes_, index_, spec->id, spec->label, group, line_);
      // Shape and group are overwritten here only by a value, so a bare `A` after `A((x))` does
      // not clear the circle.
      if (spec->shape) nodes_[at].stereotype = spec->shape;
      if (group) nodes_[at].group = group;
      keys.push_back(spec->id);
    }
    return keys;
  }

  // `&` groups multiply: a long line of them on both sides of an operator would make
  // more edges than memory holds. Past the bound the outline says so once.
  bool room_for_edge() {
    if (edges_.size() < max_flowchart_edges) return true;
    if (!edges_capped_) {
      edges_capped_ = true;
      diagnostics_.push_back({model::Severity::warning,
                              fmt::format("the diagram makes more than {} edges, the outline leaves the rest out",
                                          max_flowchart_edges),
                              line_});
    }
    return false;
  }

  NodeIndex index_;
  bool edges_capped_ = false;
  std::vector<OpenSubgraph> subgraphs_;
  std::uint32_t line_ = 0;
};

// The mention without its ":::" class, wherever it stands: `A[label]:::cls`
// keeps the label clean of it.
std::u32string without_class(std::u32string chars) {
  // Searching the masked copy leaves a `:::` inside a quoted label alone.
  auto at = mask_nested(chars).find(U":::");
  if (at == std::u32string::npos) return chars;
  return chars.erase(at, class_name_end(chars, at + 3) - at);
}

}  // namespace

std::optional<std::string> read_node_id(std::string_view text) {
  auto id = text.substr(0, text.find(":::"));
  id = text::trim(id.substr(0, id.find('@')));
  if (id.empty() || holds_white_space(id)) return std::nullopt;
  return std::string(id);
}

std::optional<NodeSpec> read_node_spec(std::string_view text) {
  auto trimmed = text::trim(text);
  if (trimmed.empty()) return std::nullopt;
  // The class goes first, because node_label strips closers only from the very end: behind
  // `A[label]`, a class name would shield the `]`.
  const auto chars = without_class(decode_chars(trimmed));
  std::size_t at = 0;
  const Shape* shape = find_opener(chars, at);
  if (!shape) {
    auto id = read_node_id(trimmed);
    if (!id) return std::nullopt;
    return NodeSpec{std::move(*id), std::nullopt, std::nullopt};
  }
  // An opener at position 0, as in `[x]`, leaves an empty id and therefore no node.
  auto id = read_node_id(encode_chars(std::u32string_view(chars).substr(0, at)));
  if (!id) return std::nullopt;
  NodeSpec spec{std::move(*id), node_label(std::u32string_view(chars).substr(at + shape->opener.size())),
                std::nullopt};
  if (shape->name) spec.shape = std::string(*shape->name);
  return spec;
}

void parse_flowchart(model::DiagramOutline& outline, std::string_view text) {
  FlowchartReader reader;
  reader.read(text);
  outline.nodes = std::move(reader.nodes_);
  outline.edges.insert(outline.edges.end(), reader.edges_.begin(), reader.edges_.end());
  outline.diagnostics.insert(outline.diagnostics.end(), reader.diagnostics_.begin(), reader.diagnostics_.end());
}

}  // namespace zenip::format::mermaid
