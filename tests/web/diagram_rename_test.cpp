// Renaming nodes on the drawn diagram in a real browser against a real `zenip server
// run`, at the three widths the pages are made for: the diagram's source is written
// through the server's save, and a conversation on a renamed node follows it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "web_harness.hpp"

namespace zenip::web::testing {
namespace {

TEST(DiagramRenameInTheBrowser, NodesRenamedOnTheDrawnDiagram) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  WebServer server;
  auto book_folder = server.fixture_book();
  const std::string book = server.open(book_folder, "fixture");

  auto seen = run_browser_script("diagram_rename.mjs", {server.url, book, (build_folder() / "screenshots").string()});
  std::vector<StepSeen> expected;
  std::string drawn = "Stop";
  for (const std::string width : {"1400", "900", "390"}) {
    expected.push_back({"key_" + width, R"j({"drawn":")j" + drawn + R"j(","source":true,"follows":true,"composer":false})j"});
    expected.push_back({"label_" + width, "true"});
    drawn = "Halt" + width;
  }
  expect_steps(seen, expected);
}

}  // namespace
}  // namespace zenip::web::testing
