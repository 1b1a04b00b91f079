// The top bar of a review page with the focus views on, in a real browser against a
// real `zenip server run` and a real repository: the review's conversation has its pill
// in the bar and the focus views' switch comes in once the review is drawn; the bar
// keeps the height of its first frame throughout, so the page below it never moves.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "review_book.hpp"
#include "web_harness.hpp"

namespace zenip::web::testing {
namespace {

TEST(ReviewFocusBarInTheBrowser, TheTopBarKeepsItsHeightWhileTheSwitchComesIn) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  ReviewBook review;
  std::ofstream(review.server.home() / "config.toml") << "[flags]\nfocus_views = true\n";
  ASSERT_NO_FATAL_FAILURE(review.zenip({"review", "open", review.book}));
  // The agent's comment on a line of the review: the review page has its conversation.
  ASSERT_NO_FATAL_FAILURE(review.zenip(
      {"comment", "add", review.book, "Why ten?", "--page", "review-feature-x", "--file", "src/app.txt", "--lines", "10", "--side", "new"}));

  auto seen = run_browser_script("review_focus_bar.mjs",
                                 {review.server.url, review.book, "review-feature-x", (build_folder() / "screenshots").string()});
  // From 1280 px the switch comes in beside the conversation's pill in the bar's one row:
  // nothing moves, the bar is 48 px high throughout. At 900 and 390 px no row holds both
  // beside the tabs and they take rows of their own below them; every control stays
  // whole at each width.
  std::vector<StepSeen> cases;
  for (const std::string width : {"1400", "1280", "1920", "900", "390"}) {
    const bool one_row = width != "900" && width != "390";
    cases.push_back({"drawn_" + width, one_row ? R"({"shift":0,"heights":[48],"cut":[]})" : R"({"cut":[]})"});
    for (const std::string step : {"code_alone_", "all_again_"}) {
      cases.push_back({step + width, one_row ? R"({"heights":[48],"cut":[]})" : R"({"cut":[]})"});
    }
  }
  expect_steps(seen, cases);
}

}  // namespace
}  // namespace zenip::web::testing
