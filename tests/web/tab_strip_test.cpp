// The top bar's tab strip in a real browser against a real `zenip server run`, at 1400,
// 900 and 390 px: with three books open in a session, the tab of the book shown is in
// view in the strip, whichever it is.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "web_harness.hpp"

namespace zenip::web::testing {
namespace {

TEST(TabStripInTheBrowser, TheTabOfTheBookShownIsInView) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  WebServer server;
  std::vector<std::string> arguments = {server.url, (build_folder() / "screenshots").string()};
  std::filesystem::create_directories(build_folder() / "screenshots");
  for (const std::string title : {"The Rust Programming Language", "Rust Compiler Development Guide", "Temporal Documentation"}) {
    std::string name = title;
    for (char& c : name) c = c == ' ' ? '-' : c;
    const auto folder = server.folder(name);
    std::filesystem::create_directories(folder);
    zenip::testing::write_text(folder / "index.md", "# " + title + "\n\nThe first page of " + title + ".\n");
    arguments.push_back(server.open(folder, "reading"));
  }
  auto seen = run_browser_script("tab_strip.mjs", arguments);
  std::vector<StepSeen> cases;
  for (const std::string width : {"1400", "900", "390"}) {
    cases.push_back({"shown_tab_in_view_" + width, R"({"opened":[true,true,true],"chosen":true})"});
  }
  expect_steps(seen, cases);
}

}  // namespace
}  // namespace zenip::web::testing
