// Comments on long lines of a review in a real browser against a real `zenip server
// run` and a real repository: each comment's mark is read in a line or two at every
// width, never squeezed into a column a word wide beside its line nor past the window's
// edge, and the line's numbers stay on their code line.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "review_book.hpp"
#include "web_harness.hpp"

namespace zenip::web::testing {
namespace {

TEST(ReviewLongLineInTheBrowser, AMarkOnALongLineKeepsAReadableWidthAndTheNumbersTheirLine) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  ReviewBook review;
  // Line 2 is longer than the widest window shows beside its numbers; line 3 leaves a
  // 1400 px window a narrow column beside it.
  zenip::testing::write_text(review.repo.repo / "src/long.py", "def table():\n    return [" + std::string(24, ' ') + "\"" +
                                                            std::string(230, 'x') + "\",\n        \"" + std::string(104, 'y') + "\"]\n");
  review.repo.commit(3, "a long line");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"review", "open", review.book},
        {"comment", "add", review.book, "Split this line in two", "--page", "review-feature-x", "--file", "src/long.py", "--lines", "2", "--side", "new"},
        {"comment", "add", review.book, "Name this text before the table holds it", "--page", "review-feature-x", "--file", "src/long.py", "--lines", "3",
         "--side", "new"}}) {
    ASSERT_NO_FATAL_FAILURE(review.zenip(args));
  }

  auto seen = run_browser_script("review_long_line.mjs",
                                 {review.server.url, review.book, "review-feature-x", (build_folder() / "screenshots").string(), "src/long.py", "2", "3"});
  std::vector<StepSeen> cases;
  for (const std::string width : {"1400", "1280", "1920", "900", "390"}) {
    for (const auto& [line, says] : {std::pair<std::string, std::string>{"2", "Split this line in two"}, {"3", "Name this text before the table holds it"}}) {
      // A phone's file has room for the longer words in two lines under their line.
      const std::string lines = width == "390" && line == "3" ? "2" : "1";
      cases.push_back({"drawn_" + width + "_" + line, R"({"mark_lines":)" + lines + R"(,"numbers_on_line":true,"cut":[]})"});
      cases.push_back({"opened_" + width + "_" + line, R"({"says":")" + says + R"(","in_view":true})"});
    }
  }
  expect_steps(seen, cases);
}

}  // namespace
}  // namespace zenip::web::testing
