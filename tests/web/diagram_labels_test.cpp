// A node of a drawn flowchart whose mention carries a class (`:::` and a name with
// dashes), in a real browser against a real `zenip server run` at 1400x900, 1280x720,
// 900 and 390 px: a click on the node opens a conversation named by the node's label
// alone, none of the mention's source in it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "web_harness.hpp"

namespace zenip::web::testing {
namespace {

TEST(DiagramLabelsInTheBrowser, ANodeWithAClassIsNamedByItsLabel) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  WebServer server;
  const auto folder = server.folder("compilers");
  std::filesystem::create_directories(folder);
  zenip::testing::write_text(folder / "stages.md",
                             "# Stages\n\nHow the compiler builds itself:\n\n```mermaid\nflowchart LR\n"
                             "  s1c[\"stage1 compiler\"] --> s2c[\"stage2 compiler\"]:::with-s1c\n"
                             "  classDef with-s1c fill:#eef,stroke:#336\n```\n");
  std::string books;
  for (int run = 0; run < 4; ++run) books += (books.empty() ? "" : ",") + server.open(folder, "compilers-" + std::to_string(run));
  auto seen = run_browser_script("diagram_labels.mjs", {server.url, books, (build_folder() / "screenshots").string()});
  std::vector<StepSeen> expected;
  for (const std::string width : {"1400", "1280", "900", "390"}) {
    expected.push_back({"label_" + width, R"({"hit":true,"opened":"New conversation on node stage2 compiler"})"});
  }
  expect_steps(seen, expected);
}

}  // namespace
}  // namespace zenip::web::testing
