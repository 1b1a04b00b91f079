// A document's first page in a real browser against a real `zenip server run`, at 1400,
// 900 and 390 px: its text holds still once shown (the session's row above it, whose
// list of the sessions comes last here, takes its room before the text is drawn), and
// the settings are read in one call at start.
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
  const std::string book = server.open(book_folder, "still");

  std::filesystem::create_directories(build_folder() / "screenshots");
  auto seen = run_browser_script("holding_still.mjs", {server.url, book, "notes", (build_folder() / "screenshots").string()});
  std::vector<StepSeen> cases;
  for (const std::string width : {"1400", "900", "390"}) {
    cases.push_back(
        {"still_" + width, R"({"title_moved":false,"session_row":true,"settings_read_at_start":{"one_key":0,"all":1}})"});
  }
  expect_steps(seen, cases);
}

}  // namespace
}  // namespace zenip::web::testing
