// "On this page" beside a long page in a real browser against a real `zenip server run`,
// with a permission request waiting for the human and an agent attached, the page
// scrolled by half the session's row, to its middle and its end: at 1400x900, 1280x720
// and 1920x1080 the column ends at a whole entry above the boxes, also after a wheel
// over it, with no entry left out that would fit whole above them (the row half shown
// or scrolled away), a wheel reaches
// every entry where it shows, and the column and the boxes do not cover each other; at
// 900x900 and 390x844 the boxes yield to the top bar and the contents opened from their
// button hold the same. Screenshots go to build/screenshots/.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "web_harness.hpp"

namespace zenip::web::testing {
namespace {

// Twenty sections of a paragraph each, three of them with long titles; an agent in herdr pane w1:p7, whose permission
// request the script makes.
struct LongPage {
  WebServer server;
  std::string book;

  LongPage() {
    const auto folder = server.folder("guide");
    std::string text = "# Guide\n\n";
    for (int section = 1; section <= 20; ++section) {
      // Two headings long enough to take two lines of the column: entries of two heights.
      const std::string title = section % 6 == 0 ? ", whose title takes two lines of the column" : "";
      text += "## Section " + std::to_string(section) + title + "\n\nParagraph " + std::to_string(section) +
              " of the guide, with words enough to wrap across the column of text at every width.\n\n";
    }
    zenip::testing::write_text(folder / "docs/index.md", text);
    book = server.open(folder / "docs", "desk");
    run_agent(server, {"attach", "--session", "desk", "--name", "coder"}, "w1:p7");
  }
};

TEST(ContentsColumnInTheBrowser, EndsAtAWholeEntryAndReachesEveryEntryBesideTheBoxes) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  LongPage page;
  auto seen = run_browser_script("contents_column.mjs", {page.server.url, page.book, ZENIP_BINARY, page.server.home().string(),
                                                         (build_folder() / "screenshots").string()});
  std::vector<StepSeen> cases;
  for (const std::string size : {"1400x900", "1280x720", "1920x1080", "900x900", "390x844"}) {
    for (const std::string where : {"row", "middle", "end"}) {
      cases.push_back({where + "_" + size, R"({"cut_at_first":false,"cut_after_a_wheel":false,"left_out":[],"unreached":[],)"
                                           R"("overlapping":[],"boxes_hidden":[]})"});
    }
  }
  expect_steps(seen, cases);
}

}  // namespace
}  // namespace zenip::web::testing
