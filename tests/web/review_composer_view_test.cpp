// A review's line composer opened near the window's foot, in a real browser against a
// real `zenip server run` and a real repository: at every width it comes whole into
// view, its buttons where the human presses them, and the comment it adds waits with
// the review.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "review_book.hpp"
#include "web_harness.hpp"

namespace zenip::web::testing {
namespace {

TEST(ReviewComposerInTheBrowser, AComposerOpenedAtTheWindowsFootComesIntoView) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  ReviewBook review;
  // A long file after src/app.txt: the page reaches far below the line commented on, so
  // the reader can scroll that line to the window's foot at every height.
  zenip::testing::write_text(review.repo.repo / "src/later.txt", zenip::testing::numbered_lines(80));
  review.repo.commit(3, "a long file");
  ASSERT_NO_FATAL_FAILURE(review.zenip({"review", "open", review.book}));

  auto seen = run_browser_script("review_composer_view.mjs",
                                 {review.server.url, review.book, "review-feature-x", (build_folder() / "screenshots").string(), "src/app.txt", "12"});
  std::vector<StepSeen> cases;
  for (const std::string width : {"1400", "1280", "1920", "900", "390"}) {
    cases.push_back({"opened_" + width, R"({"at_foot":true,"field":true,"comment":true,"add_to_review":true,"focused":true})"});
    cases.push_back({"added_" + width, R"({"composer_gone":true})"});
  }
  expect_steps(seen, cases);
}

}  // namespace
}  // namespace zenip::web::testing
