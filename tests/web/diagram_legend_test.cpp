// A diagram's legend in a real browser against a real `zenip server run`, at 1400x900,
// 1280x720, 1920x1080, 900x900 and 390x844: it stands in the bottom left corner of the
// drawn diagram and covers none of its nodes, also those of its bottom row that reach
// that corner (the lexer's stage, on the left of a row as wide as the column).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "web_harness.hpp"

namespace zenip::web::testing {
namespace {

TEST(DiagramLegendInTheBrowser, TheLegendCoversNoNodeOfItsDiagram) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  WebServer server;
  const auto folder = server.folder("compiler");
  zenip::testing::write_text(folder / "stages.md",
                             "# Stages\n\nThe compiler's stages.\n\n```mermaid\nflowchart TD\n"
                             "  classDef pass fill:#dde8f8,stroke:#2f5fa8\n"
                             "  %% legend class pass: A pass over the source\n"
                             "  %% legend line #d9822b dotted: Reads the tables\n"
                             "  S[Source] --> L[Lexer]:::pass\n  S --> P[Parser]:::pass\n  S --> R[Resolver]:::pass\n"
                             "  S --> T[Typer]:::pass\n  S --> B[Borrows]:::pass\n  S --> M[Lowering]:::pass\n"
                             "  S --> O[Optimizer]:::pass\n  S --> G[Codegen]:::pass\n```\n\nAfter the diagram.\n");
  const std::string book = server.open(folder, "compiler");
  auto seen = run_browser_script("diagram_legend.mjs", {server.url, book, (build_folder() / "screenshots").string()});
  expect_steps(seen, each_size("legend", window_sizes, R"({"in_the_bottom_left":true,"nodes":9,"covered":[],"hidden":[]})"));
}

// A diagram file's own page draws the legend its `%% legend` lines declare, as a book
// page drawing the same file does.
TEST(DiagramLegendInTheBrowser, ADiagramDocumentsPageDrawsItsLegend) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  WebServer server;
  const auto folder = server.folder("flows");
  zenip::testing::write_text(folder / "flow.mmd",
                             "flowchart LR\n"
                             "  classDef pass fill:#dde8f8,stroke:#2f5fa8\n"
                             "  %% legend class pass: A pass over the source\n"
                             "  %% legend line #d9822b dotted: Reads the tables\n"
                             "  S[Source] --> L[Lexer]:::pass\n  L --> P[Parser]:::pass\n  P -.-> T[Tables]\n");
  const std::string diagram = server.open(folder / "flow.mmd", "flows");
  auto seen = run_browser_script("diagram_document_legend.mjs", {server.url, diagram, (build_folder() / "screenshots").string()});
  expect_steps(seen, each_size("document_legend", window_sizes,
                               R"({"entries":[["node","A pass over the source"],["line","Reads the tables"]],)"
                               R"("in_the_bottom_left":true,"shows":true,"covered":[]})"));
}

}  // namespace
}  // namespace zenip::web::testing
