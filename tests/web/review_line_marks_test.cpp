// Two conversations on one line of a review in a real browser against a real `zenip
// server run`, a real repository and the real command line: at every width each mark
// reads whole on one line beside or under its line, clear of the line numbers, the row
// no taller than its code and the marks' lines, and a click on each opens its own
// conversation at its message.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "review_book.hpp"
#include "web_harness.hpp"

namespace zenip::web::testing {
namespace {

TEST(ReviewLineMarksInTheBrowser, TwoMarksOfOneLineEachReadWholeAndOpenTheirConversation) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  ReviewBook review;
  zenip::testing::write_text(review.repo.repo / "src/lib.rs",
                             "pub fn places(rows: &[Row]) -> Vec<Place> {\n"
                             "    let mut found = Vec::new();\n"
                             "    for row in rows {\n"
                             "        found.push(row.place());\n"
                             "    }\n"
                             "    found\n"
                             "}\n");
  review.repo.commit(3, "places of the rows");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"review", "open", review.book},
        {"comment", "add", review.book, "Places thread one", "--page", "review-feature-x", "--file", "src/lib.rs", "--lines", "4", "--side", "new"},
        {"comment", "add", review.book, "Excerpt thread two", "--page", "review-feature-x", "--file", "src/lib.rs", "--lines", "4", "--side", "new"}}) {
    ASSERT_NO_FATAL_FAILURE(review.zenip(args));
  }

  auto seen = run_browser_script("review_line_marks.mjs",
                                 {review.server.url, review.book, "review-feature-x", (build_folder() / "screenshots").string(), "src/lib.rs", "4"});
  auto mark = [](const std::string& says) {
    return R"({"says":")" + says + R"(","lines":1,"clear_of_numbers":true,"readable":true,"on_top":true})";
  };
  const std::string marks = "[" + mark("Places thread one") + "," + mark("Excerpt thread two") + "]";
  std::vector<StepSeen> cases;
  for (const std::string width : {"1400", "1280", "1920", "900", "390"}) {
    // Beside the line, side by side, the row one line high; on a phone's narrow file
    // under it, the two marks one line together or one under the other.
    const std::string rows = width == "390" ? "3" : "1";
    cases.push_back({"drawn_" + width, R"({"marks":)" + marks + R"(,"row_lines":)" + rows + R"(,"cut":[]})"});
    cases.push_back({"opened_" + width + "_1", R"({"says":"Places thread one","in_view":true})"});
    cases.push_back({"opened_" + width + "_2", R"({"says":"Excerpt thread two","in_view":true})"});
  }
  expect_steps(seen, cases);
}

}  // namespace
}  // namespace zenip::web::testing
