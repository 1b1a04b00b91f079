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

}  // namespace
}  // namespace zenip::web::testing
