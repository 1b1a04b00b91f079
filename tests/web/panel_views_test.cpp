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
  const std::string book = server.open(book_folder, "fixture");

  auto seen = run_browser_script("panel_views.mjs", {server.url, book, ZENIP_BINARY, server.home().string()});
  std::vector<StepSeen> expected;
  for (const std::string width : {"1400", "900", "390"}) {
    expected.push_back({"floating_" + width, R"j({"under_the_mouse":"1","elsewhere":"0.5","fits":true})j"});
    expected.push_back({"fullscreen_" + width, R"j({"left":0,"width":true,"opacity":"1"})j"});
  }
  expect_steps(seen, expected);
}

}  // namespace
}  // namespace zenip::web::testing
