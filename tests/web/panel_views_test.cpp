// The conversations panel floating (see-through at the set opacity) and full screen,
// in a real browser against a real `zenip server run`, at the three widths the pages
// are made for.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "web_harness.hpp"

namespace zenip::web::testing {
namespace {

TEST(PanelViewsInTheBrowser, FloatingSeeThroughAndFullScreen) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  WebServer server;
  auto book_folder = server.fixture_book();
  // Open questions: "Waiting for you" stands in the dock above the panel's column.
  zenip::testing::write_text(book_folder / "plan.md",
                             "# Plan\n\n```questions\nid: plan\nquestions:\n  - id: go\n    question: Go on?\n"
                             "    options:\n      - label: \"Yes\"\n      - label: \"No\"\n```\n");
  const std::string book = server.open(book_folder, "fixture");

  auto seen = run_browser_script("panel_views.mjs", {server.url, book, ZENIP_BINARY, server.home().string(),
                                                     (build_folder() / "screenshots").string()});
  std::vector<StepSeen> expected;
  for (const std::string width : {"1400", "900", "390"}) {
    expected.push_back({"floating_" + width, R"j({"under_the_mouse":"1","elsewhere":"0.5","fits":true})j"});
    expected.push_back({"fullscreen_" + width, R"j({"left":0,"width":true,"opacity":"1","under_the_top_bar":true,)j"
                                               R"j("to_the_bottom":true,"covers":true,"waiting_shown":true})j"});
  }
  expect_steps(seen, expected);
}

}  // namespace
}  // namespace zenip::web::testing
