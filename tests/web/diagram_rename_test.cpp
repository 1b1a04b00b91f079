// Renaming nodes on the drawn diagram in a real browser against a real `zenip server
// run`, at the three widths the pages are made for: the diagram's source is written
// through the server's save, and a conversation on a renamed node follows it.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "web_harness.hpp"

namespace zenip::web::testing {
namespace {

TEST(DiagramRenameInTheBrowser, NodesRenamedOnTheDrawnDiagram) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  WebServer server;
  auto book_folder = server.fixture_book();
  std::ofstream(book_folder / "classes.md") << "# Classes\n\n```mermaid\nclassDiagram\n  class Order\n  Order : +items() Order\n  Order --> Item\n```\n";
  const std::string book = server.open(book_folder, "fixture");

  auto seen = run_browser_script("diagram_rename.mjs", {server.url, book, (build_folder() / "screenshots").string()});
  std::vector<StepSeen> expected;
  std::string drawn = "Stop";
  std::string drawn_class = "Order";
  for (const std::string width : {"1400", "900", "390"}) {
    expected.push_back({"key_" + width, R"j({"drawn":")j" + drawn + R"j(","source":true,"follows":true,"composer":false})j"});
    expected.push_back({"label_" + width, "true"});
    const std::string rename = "Halt" + width + ">Rest" + width;
    expected.push_back({"retry_" + width, R"j({"renamed":[[")j" + rename + R"j("],[")j" + rename + R"j("]],"follows":true})j"});
    const std::string name = "Purchase" + width;
    expected.push_back({"class_" + width, R"j({"drawn":")j" + drawn_class + R"j(","source":"classDiagram\n  class )j" + name +
                                              R"j(\n  )j" + name + R"j( : +items() Order\n  )j" + name + R"j( --> Item\n","follows":true})j"});
    drawn = "Rest" + width;
    drawn_class = name;
  }
  expect_steps(seen, expected);
}

}  // namespace
}  // namespace zenip::web::testing
