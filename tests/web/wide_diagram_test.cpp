// A diagram wider than the reading column, in a real browser against a real `zenip
// server run`, at 1400x900, 1280x720, 1920x1080, 900x900 and 390x844: a sequence diagram
// of a workflow's life that fits the column at a readable size is scaled into it whole,
// its last participant and its note shown, nothing to pan; where the window is too
// narrow for that, and for a diagram of twelve participants at every size, the diagram
// keeps a readable size and scrolls sideways in its frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "web_harness.hpp"

namespace zenip::web::testing {
namespace {

const char* const lifecycle_page =
    "# Workflow lifecycle\n\nHow a workflow runs from its start to its end.\n\n```mermaid\nsequenceDiagram\n"
    "  participant Client\n  participant Frontend as Frontend Service\n  participant History as History Service\n"
    "  participant Matching as Matching Service\n  participant Worker as Worker Process\n"
    "  Client->>Frontend: StartWorkflowExecution\n  Frontend->>History: record the start\n"
    "  History->>Matching: add a workflow task\n  Worker->>Matching: poll the task queue\n"
    "  Matching-->>Worker: the workflow task\n  Worker->>History: commands of the task\n"
    "  Note over Worker: the workflow code runs until it blocks\n  History-->>Client: the workflow has completed\n```\n\n"
    "Each step is recorded in the history before the next one starts.\n\n```mermaid\nsequenceDiagram\n"
    "  participant A as Client of the service\n  participant B as Frontend of the cluster\n  participant C as History of the shard\n"
    "  participant D as Matching of the queue\n  participant E as Worker of the first kind\n  participant F as Worker of the second kind\n"
    "  participant G as Visibility of the store\n  participant H as Archival of the history\n  participant I as Replication to the peer\n"
    "  participant J as Scheduler of the timers\n  participant K as Persistence of the rows\n  participant L as Metrics of the cluster\n"
    "  A->>B: start\n  B->>C: record\n  C->>D: queue\n  D->>E: dispatch\n  E->>F: hand over\n  F->>G: index\n"
    "  G->>H: archive\n  H->>I: replicate\n  I->>J: schedule\n  J->>K: store\n  K->>L: count\n```\n\nAfter the diagrams.\n";

TEST(WideDiagramInTheBrowser, ADiagramThatFitsAtAReadableSizeIsScaledIntoTheColumn) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  WebServer server;
  const auto folder = server.folder("workflows");
  zenip::testing::write_text(folder / "lifecycle.md", lifecycle_page);
  const std::string book = server.open(folder, "workflows");
  auto seen = run_browser_script("wide_diagram.mjs", {server.url, book, (build_folder() / "screenshots").string()});
  // Whole where the column holds it at three fifths or more (778 px at 1400, 1920 and 900,
  // the panel closed there); at 1280 (670 px) and 390 it scrolls at three quarters.
  const std::string whole = R"({"whole":true,"scrolls":false,"readable":true,"last_shown":true,"note_shown":true})";
  const std::string scrolls = R"({"whole":false,"scrolls":true,"readable":true,"last_shown":false,"note_shown":false})";
  const std::string too_wide = R"("too_wide":{"whole":false,"scrolls":true,"readable":true,"last_shown":false,"note_shown":false}})";
  std::vector<StepSeen> cases;
  for (const auto& size : window_sizes) {
    const bool fits = size != "1280x720" && size != "390x844";
    cases.push_back({"wide_" + size, R"({"fits":)" + (fits ? whole : scrolls) + "," + too_wide});
  }
  expect_steps(seen, cases);
}

}  // namespace
}  // namespace zenip::web::testing
