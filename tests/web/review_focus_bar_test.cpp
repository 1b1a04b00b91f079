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

// The session has a title and three books, the review's and two more, each with a page
// of several headings (the contents' sign stands beside "Pages" below 1100 px): at each
// width the bar stays inside the window, its session's name and the tab shown whole,
// "live" in its first row and every control in reach, and it keeps its height once the
// focus views' switch has come.
TEST(ReviewFocusBarInTheBrowser, TheBarHoldsTheSessionsNameTabsAndSwitchInside) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  ReviewBook review;
  std::ofstream(review.server.home() / "config.toml") << "[flags]\nfocus_views = true\n";
  ASSERT_NO_FATAL_FAILURE(review.zenip({"review", "open", review.book}));
  ASSERT_NO_FATAL_FAILURE(review.zenip(
      {"comment", "add", review.book, "Why ten?", "--page", "review-feature-x", "--file", "src/app.txt", "--lines", "10", "--side", "new"}));
  // The agent's notes on the review, under headings of their own.
  const auto review_page = review.server.folder("book") / "review-feature-x.md";
  std::ofstream(review_page, std::ios::app) << "\n## What changed\n\nThe tenth line.\n\n## What to look at\n\nThe rest.\n";
  std::string other;
  for (const std::string name : {"Temporal", "Sagas"}) {
    const auto folder = review.server.folder(name);
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "index.md") << "# " << name << "\n\nText.\n\n## First\n\nMore.\n\n## Second\n\nEnd.\n";
    const std::string id = review.server.open(folder, "work");
    if (other.empty()) other = id;
  }
  ASSERT_NO_FATAL_FAILURE(review.zenip({"session", "title", "work", "Audit session"}));

  auto seen = run_browser_script("top_bar_room.mjs", {review.server.url, review.book, "review-feature-x", other,
                                                       (build_folder() / "screenshots").string()});
  std::vector<StepSeen> cases;
  for (const std::string& size : window_sizes) {
    const std::string width = size.substr(0, size.find('x'));
    const bool named = width != "900" && width != "390";
    const std::string sound = std::string(R"("overflow":0,"name":")") + (named ? "whole" : "hidden") +
                              R"(","tab":"whole","live_first_row":true,"covered":[],"cut":[])";
    const std::string review_height = width == "390" ? "110" : width == "900" ? "76" : "48";
    const std::string book_height = "48";
    // Below 1100 px the bar takes rows for the pill and the switch as they come; the room
    // the first frame reserves for them is not the bar's own layout, so only its height
    // once the switch is in is told there, not the shift of its coming.
    const std::string after_switch = named ? R"(,"heights_after_switch":1,"shift_after_switch":0)" : R"(,"heights_after_switch":1)";
    cases.push_back({"bar_" + size, "{\"review\":{" + sound + after_switch + R"(},"review_height":)" + review_height +
                                        R"(,"book":{)" + sound + R"(},"book_height":)" + book_height + "}"});
  }
  expect_steps(seen, cases);
}

}  // namespace
}  // namespace zenip::web::testing
