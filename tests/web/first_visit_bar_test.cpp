// On a first visit in a new browser, the top bar stands in its first frame as tall as it
// stands once the floating boxes have come, in a real browser against a real `zenip
// server run` at 1400x900, 1280x720, 1920x1080, 900x900 and 390x844: in a session with
// agents and a conversation, a page's address (the server draws the page) and the
// book's own address (the pages choose its page) alike, their load shifting little; and
// where the faces the bar is set in come after the style sheet, as on a busy machine,
// the first frame drawn in them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "web_harness.hpp"

namespace zenip::web::testing {
namespace {

TEST(FirstVisitBarInTheBrowser, TheTopBarStandsInItsFirstFrameAsTallAsOnceTheBoxesHaveCome) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  WebServer server;
  const auto folder = server.folder("guide");
  std::string text = "# Guide\n\n";
  for (int section = 1; section <= 20; ++section) {
    text += "## Section " + std::to_string(section) + "\n\nParagraph " + std::to_string(section) +
            " of the guide, with words enough to wrap across the column of text at every width.\n\n";
  }
  zenip::testing::write_text(folder / "docs/index.md", text);
  // A book for each window and each address, every one with its agents and a conversation.
  std::string books;
  for (std::size_t run = 0; run < 4 * window_sizes.size(); ++run) {
    const auto session = "bar-" + std::to_string(run);
    const auto book = server.open(folder / "docs", session);
    books += (books.empty() ? "" : ",") + book;
    run_agent(server, {"attach", "--session", session, "--agent", session + "-lead", "--name", "lead", "--label", "Claude Code"});
    run_agent(server, {"comment", "add", book, "Is paragraph 5 clear?", "--page", "index", "--block", "section-5/1"});
  }
  const auto seen = run_browser_script("first_visit_bar.mjs", {server.url, books, "index", (build_folder() / "screenshots").string()});
  SCOPED_TRACE(json::to_compact(seen));
  const auto kept = R"({"bar_kept":true,"small_shift":true})";
  auto cases = each_size("page", window_sizes, kept);
  for (const auto* part : {"home", "page_late_faces", "home_late_faces"}) {
    const auto more = each_size(part, window_sizes, kept);
    cases.insert(cases.end(), more.begin(), more.end());
  }
  expect_steps(seen, cases);
}

}  // namespace
}  // namespace zenip::web::testing
