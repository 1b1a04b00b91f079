// A page's Mermaid diagrams drawn once in a browser, in a real browser against a real
// `zenip server run`, at 1400x900, 1280x720, 1920x1080, 900x900 and 390x844: reloaded
// with Mermaid's script and the pages' script held back, the page the server drew shows
// them drawn as before, in place, from its first frame; the pages then draw them the same
// without Mermaid. A drawing kept under the same key for another source is not taken.
#include <gtest/gtest.h>

#include <string>

#include "web_harness.hpp"

namespace zenip::web::testing {
namespace {

TEST(KeptDiagramsInTheBrowser, AReloadShowsTheDiagramsDrawnBeforeWithoutWaitingForMermaid) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  WebServer server;
  const auto folder = server.folder("flows");
  zenip::testing::write_text(folder / "flows.md",
                             "# Flows\n\nHow a request goes.\n\n```mermaid\nflowchart LR\n  a[Accepted] --> b[Queued]\n"
                             "  b --> c{Answered?}\n  c -->|yes| d[Done]\n  c -->|no| b\n```\n\nAnd how it is answered.\n\n"
                             "```mermaid\nsequenceDiagram\n  participant C as Caller\n  participant S as Server\n"
                             "  C->>S: start the operation\n  S-->>C: operation done\n```\n\nAfter the diagrams.\n");
  const std::string book = server.open(folder, "flows");
  auto seen = run_browser_script("kept_diagrams.mjs", {server.url, book, (build_folder() / "screenshots").string()});
  expect_steps(seen, each_size("kept", window_sizes, R"({"served_as_drawn":true,"shown":true,"pages_without_mermaid":true,"another_sources_drawing_taken":0})"));
}

}  // namespace
}  // namespace zenip::web::testing
