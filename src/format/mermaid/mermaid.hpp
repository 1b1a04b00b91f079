#pragma once
// The Mermaid handler of the diagram formats: recognises a Mermaid text by its header
// line, prepares its outline (the reader of its kind, plus the front matter's title,
// the legend and the numbers of edges between the same two nodes) and writes the
// first text of a new diagram file.
// Its check hands the text to the Mermaid library on the JavaScript engine.
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "format/format.hpp"

namespace zenip::format::mermaid {

// The header of the first meaningful line (front matter, "%%" comments and empty
// lines passed over) and its kind: ("flowchart", "flowchart"), ("graph", "flowchart"),
// ("sequenceDiagram", "sequence"), ... Headers match as prefixes, case counting.
std::optional<std::pair<std::string_view, std::string_view>> detect_mermaid_kind(std::string_view text);

// The outline of a Mermaid text. Never fails.
model::DiagramOutline prepare_mermaid(std::string_view text);

// The first text of a new diagram file of `kind` ("flowchart", "sequence", "state";
// anything else gets a class diagram) under front matter holding the title as given.
std::string mermaid_scaffold(std::optional<std::string_view> kind, std::string_view title);

class MermaidFormat final : public DiagramFormat {
 public:
  std::string_view id() const override { return "mermaid"; }
  std::string_view title() const override { return "Mermaid"; }
  std::span<const std::string_view> extensions() const override {
    static constexpr std::string_view known[] = {"mmd", "mermaid"};
    return known;
  }
  // 90 with a Mermaid header, else 60 for a .mmd or .mermaid path, else 0.
  std::uint8_t score(const std::filesystem::path& path, std::string_view text) const override;
  model::DiagramOutline prepare(std::string_view text) const override { return prepare_mermaid(text); }
  // Mermaid's own verdict, on the "mermaid" thread (format/mermaid/checker.hpp).
  CheckOutcome check(std::string_view text) const override;
  Checker checker() const override { return {"mermaid"}; }
  RenderSpec render_spec() const override { return {"mermaid", {}}; }
  std::optional<std::string> scaffold(std::optional<std::string_view> kind, std::string_view title) const override {
    return mermaid_scaffold(kind, title);
  }
  std::vector<std::string_view> kinds() const override {
    return {"class", "sequence", "state", "flowchart", "entity-relationship"};
  }
};

}  // namespace zenip::format::mermaid
