// "On this page" after a click on the last heading of a page whose end keeps that
// heading below the reading line, in a real browser against a real `zenip server run`
// at 1400x900, 1280x720, 1920x1080, 900x900 and 390x844: the heading clicked is marked,
// not the last one above the line.
#include <gtest/gtest.h>

#include <string>

#include "web_harness.hpp"

namespace zenip::web::testing {
namespace {

TEST(ContentsAtThePageEndInTheBrowser, TheHeadingClickedIsTheOneMarked) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  WebServer server;
  const auto folder = server.folder("sections");
  std::string text = "# Sections\n\nA page of many short sections.\n";
  for (int n = 1; n <= 15; ++n) {
    text += "\n## Text section " + std::to_string(n) + "\n\n";
    // The last one is short: the page ends before it can reach the top of the window.
    const int lines = n == 15 ? 1 : 6;
    for (int line = 0; line < lines; ++line) text += "Some words of section " + std::to_string(n) + " to read.\n\n";
  }
  zenip::testing::write_text(folder / "sections.md", text);
  const std::string book = server.open(folder, "sections");
  auto seen = run_browser_script("contents_at_end.mjs", {server.url, book, (build_folder() / "screenshots").string()});
  expect_steps(seen, each_size("last_heading", window_sizes,
                               R"({"pressed":"Text section 15","at_the_end":true,"below_the_line":true,)"
                               R"("marked":"Text section 15","scrolled_up":"Text section 8"})"));
}

}  // namespace
}  // namespace zenip::web::testing
