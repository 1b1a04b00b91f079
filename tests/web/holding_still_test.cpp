// A document's first page in a real browser against a real `zenip server run`, at 1400,
// 900 and 390 px: its text, drawn by the server into the HTML, holds still once shown
// and while the pages draw it anew (the session's row above it, whose list of the
// sessions comes last here, takes its room before the text is drawn), and the settings
// are read in one call at start; a reload half way down a long page shows the place
// left on its first frame, and a new browser opening it there holds the place while the
// diagrams above it are drawn, and while the document's answer comes after the page.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "web_harness.hpp"

namespace zenip::web::testing {
namespace {

TEST(HoldingStillInTheBrowser, TheTitleStaysWhereItFirstShowsWhateverAnswersLast) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  WebServer server;
  const auto book_folder = server.folder("still");
  std::filesystem::create_directories(book_folder);
  zenip::testing::write_text(book_folder / "index.md", "# Home\n\nWhere the reading starts.\n");
  zenip::testing::write_text(book_folder / "notes.md",
                             "# Notes\n\nThe first paragraph of the notes.\n\n## More\n\nAnd a second one.\n");
  std::string long_page = "# Long\n\n";
  for (int section = 0; section < 12; ++section) {
    long_page += "## Part " + std::to_string(section) + "\n\n";
    for (int paragraph = 0; paragraph < 3; ++paragraph) {
      long_page += "A paragraph of the long page, long enough to wrap over more than one line in a narrow window, "
                   "with `code` and **bold** in it, number " + std::to_string(paragraph) + ".\n\n";
    }
    if (section % 4 == 1) long_page += "```mermaid\nflowchart TD\n  A" + std::to_string(section) + "-->B\n```\n\n";
    if (section % 4 == 2) long_page += "```python\ndef part():\n    return " + std::to_string(section) + "\n```\n\n";
  }
  zenip::testing::write_text(book_folder / "long.md", long_page);
  const std::string book = server.open(book_folder, "still");

  std::filesystem::create_directories(build_folder() / "screenshots");
  auto seen = run_browser_script("holding_still.mjs", {server.url, book, "notes", (build_folder() / "screenshots").string(), "long"});
  std::vector<StepSeen> cases;
  for (const std::string width : {"1400", "900", "390"}) {
    cases.push_back(
        {"still_" + width, R"({"title_moved":false,"served_first":true,"session_row":true,"settings_read_at_start":{"one_key":0,"all":1}})"});
  }
  for (const std::string width : {"1400", "900", "390"}) {
    cases.push_back({"reload_place_" + width, R"({"served":true,"place_kept":true,"first_blocks_aside":true})"});
    cases.push_back({"fresh_place_" + width, R"({"grew_above":true,"held":true})"});
    cases.push_back({"late_answer_place_" + width, R"({"held":true})"});
  }
  for (const std::string width : {"1400", "900", "390"}) {
    cases.push_back({"reload_place_without_initial_target_" + width, R"({"served":true,"place_kept":true,"first_blocks_aside":true})"});
  }
  for (const std::string width : {"1400", "900", "390"}) {
    cases.push_back({"served_where_drawn_" + width, R"({"later_parts":true,"blocks":true,"moved":[]})"});
  }
  cases.push_back({"reload_in_chosen_colours", R"({"served":true,"theme":"dark"})"});
  expect_steps(seen, cases);
}

}  // namespace
}  // namespace zenip::web::testing
