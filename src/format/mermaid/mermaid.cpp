/*
 * Recognises a Mermaid text by its first meaningful line and sends it to the reader for its kind.
 * Around that reader, prepare_mermaid adds the front matter's title, the legend and the edge
 * numbers, all into one outline. The same detection decides how strongly MermaidFormat claims a
 * file.
 */
#include "format/mermaid/mermaid.hpp"

#include <array>
#include <map>

#include "core/text.hpp"
#include "format/mermaid/checker.hpp"
#include "format/mermaid/class_diagram.hpp"
#include "format/mermaid/flowchart.hpp"
#include "format/mermaid/legend.hpp"
#include "format/mermaid/sequence.hpp"
#include "format/outline.hpp"

namespace zenip::format::mermaid {
namespace {

struct MermaidHeader {
  std::string_view header;
  std::string_view kind;
};

// Tried in order: the longer spellings before their prefixes.
constexpr std::array<MermaidHeader, 12> mermaid_headers{{
    {"classDiagram-v2", "class"}, {"classDiagram", "class"}, {"sequenceDiagram", "sequence"},
    {"stateDiagram-v2", "state"}, {"stateDiagram", "state"}, {"erDiagram", "entity-relationship"},
    {"flowchart", "flowchart"}, {"graph", "flowchart"}, {"C4Context", "c4"}, {"mindmap", "mindmap"},
    {"journey", "journey"}, {"gantt", "gantt"},
}};

// The body of a front matter and the text after its closing dashes, when the text
// has one (its opening line must end in a bare line feed).
struct FrontMatter {
  std::string_view body;
  std::string_view after;
};

// For `---`, `title: A`, `---` on three lines the closing mark is found at 12, so the body is the
// eight characters from 4 on. `after` starts with whatever follows the closing dashes, usually a
// line feed. Both are views into `text`.
std::optional<FrontMatter> split_front_matter(std::string_view text) {
  if (text.size() <= 3 || !text.starts_with("---\n")) return std::nullopt;
  auto close = text.find("\n---", 4);
  if (close == std::string_view::npos) return std::nullopt;
  return FrontMatter{text.substr(4, close - 4), text.substr(close + 4)};
}

std::optional<std::string> front_matter_title(std::string_view text) {
  auto front = split_front_matter(text);
  if (!front) return std::nullopt;
  for (const auto& line : split_lines(front->body)) {
    auto trimmed = text::trim(line.text);
    if (!trimmed.starts_with("title:")) continue;
    auto title = text::trim(trimmed.substr(6));
    // The first title line decides: when it is empty, no later one is tried.
    if (title.empty()) return std::nullopt;
    return std::string(title);
  }
  return std::nullopt;
}

// Numbers the edges of each (from, to) pair 0, 1, 2 ... in list order.
void number_edges(std::vector<model::OutlineEdge>& edges) {
  std::map<std::pair<std::string, std::string>, std::uint32_t> seen;
  // A new pair starts at 0 in the map. Direction matters: A to B, A to B, B to A are numbered 0,
  // 1, 0.
  for (auto& edge : edges) edge.index = seen[{edge.from, edge.to}]++;
}

}  // namespace

std::optional<std::pair<std::string_view, std::string_view>> detect_mermaid_kind(std::string_view text) {
  if (auto front = split_front_matter(text)) text = front->after;
  for (const auto& line : split_lines(text)) {
    auto trimmed = text::trim(cut_comment(line.text));
    if (trimmed.empty()) continue;
    for (const auto& row : mermaid_headers) {
      if (trimmed.starts_with(row.header)) return std::pair{row.header, row.kind};
    }
    // Only the first meaningful line may hold the header; one further down does not count.
    return std::nullopt;
  }
  return std::nullopt;
}

model::DiagramOutline prepare_mermaid(std::string_view text) {
  model::DiagramOutline outline;
  auto detected = detect_mermaid_kind(text);
  if (detected) outline.kind = std::string(detected->second);
  outline.title = front_matter_title(text);
  if (outline.kind == "sequence") {
    parse_sequence_diagram(outline, text);
  } else if (outline.kind == "flowchart") {
    parse_flowchart(outline, text);
  } else {
    // Also takes the kinds without a reader of their own, such as state or gantt, and texts with
    // no known header.
    parse_class_diagram(outline, text);
  }
  // Reads the whole text, front matter included, so that its line numbers fit the file.
  outline.legend = read_legend(text, outline.diagnostics);
  if (!detected) {
    outline.diagnostics.push_back(
        {model::Severity::warning, "no mermaid diagram header found in the first non-empty line", 1});
  }
  // Must follow the reader, which leaves the edges it adds unnumbered.
  number_edges(outline.edges);
  return outline;
}

// A missing kind equals none of the names and so gets the class diagram. An empty title still
// gives valid front matter, which front_matter_title reads as no title.
std::string mermaid_scaffold(std::optional<std::string_view> kind, std::string_view title) {
  std::string text = "---\ntitle: ";
  text += title;
  text += "\n---\n";
  if (kind == "flowchart") {
    text += "flowchart TD\n    Start --> Step\n    Step --> Done\n";
  } else if (kind == "sequence") {
    text +=
        "sequenceDiagram\n    participant Caller\n    participant Service\n    Caller->>+Service: request\n"
        "    Service-->>-Caller: response\n";
  } else if (kind == "state") {
    text += "stateDiagram-v2\n    [*] --> Idle\n    Idle --> Working: start\n    Working --> Idle: done\n";
  } else {
    text += "classDiagram\n    class Example {\n        +String name\n        +run() void\n    }\n";
  }
  return text;
}

std::uint8_t MermaidFormat::score(const std::filesystem::path& path, std::string_view text) const {
  // The content outranks the path: a header counts under any file name, while the extension only
  // helps a text without one, such as an empty new file.
  if (detect_mermaid_kind(text)) return 90;
  auto extension = path_extension(path);
  return extension == "mmd" || extension == "mermaid" ? 60 : 0;
}

CheckOutcome MermaidFormat::check(std::string_view text) const { return check_mermaid(text); }

}  // namespace zenip::format::mermaid
