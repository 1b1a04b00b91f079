// The top bar of a session's pages, opened cold in a new browser context, in a real
// browser against a real `zenip server run` at 1400x900, 1280x720, 1920x1080, 900x900 and
// 390x844: what decides its rows (the session's books, its agents, what waits for the
// human and the counts of each, the focus views' switch of a review page) is known where
// the page is served, so the bar stands in its first frame as tall as it stands at rest,
// on a review page the server draws, a book page it draws, a page the pages draw
// themselves (its questions blocks) and the book's own address.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "review_book.hpp"
#include "web_harness.hpp"

namespace zenip::web::testing {
namespace {

// A questions block waiting for the human, named `id`.
std::string questions_block(const std::string& id) {
  return "```questions\nid: " + id + "\nquestions:\n  - id: go\n    question: Go on with " + id +
         "?\n    options:\n      - label: Yes\n      - label: No\n```\n\n";
}

// The review book's session titled "Audit session", its lead attached, the focus views
// on and the agent's comment on a line of the review; `questions` questions blocks wait
// in the book's first page.
void prepare(ReviewBook& review, int questions) {
  std::ofstream(review.server.home() / "config.toml") << "[flags]\nfocus_views = true\n";
  ASSERT_NO_FATAL_FAILURE(review.zenip({"review", "open", review.book}));
  ASSERT_NO_FATAL_FAILURE(review.zenip(
      {"comment", "add", review.book, "Why ten?", "--page", "review-feature-x", "--file", "src/app.txt", "--lines", "10", "--side", "new"}));
  std::ofstream page(review.server.folder("book") / "index.md", std::ios::app);
  for (int question = 1; question <= questions; ++question) page << "\n" << questions_block("q" + std::to_string(question));
  page.close();
  ASSERT_NO_FATAL_FAILURE(review.zenip({"session", "title", "work", "Audit session"}));
  run_agent(review.server, {"attach", "--session", "work", "--agent", "work-lead", "--name", "lead", "--label", "Claude Code"});
}

std::vector<StepSeen> kept_at_each_size(const std::vector<std::string>& names) {
  std::string seen = "{";
  for (const auto& name : names) seen += (seen.size() > 1 ? "," : "") + ("\"" + name + "\":{\"kept\":true,\"small_shift\":true}");
  return each_size("bar", window_sizes, seen + "}");
}

// The review's session with two books more, each a page of headings, and two
// questions waiting; `part` of the script run on the review page, a page of another
// book, the review book's page of questions (which the pages draw) and its own address.
json::value three_books(const std::string& part) {
  ReviewBook review;
  prepare(review, 2);
  std::string other;
  for (const std::string name : {"Temporal", "Design notes"}) {
    const auto folder = review.server.folder(name);
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "index.md") << "# " << name << "\n\nText.\n\n## First\n\nMore.\n\n## Second\n\nEnd.\n";
    const std::string id = review.server.open(folder, "work");
    if (other.empty()) other = id;
  }
  const std::string book = "/d/" + review.book;
  return run_browser_script("bar_at_rest.mjs", {review.server.url, (build_folder() / "screenshots").string(), part,
                                                "review|review-feature-x|" + book + "/p/review-feature-x", "book|index|/d/" + other + "/p/index",
                                                "questions|index|" + book + "/p/index", "home|index|" + book});
}

TEST(BarAtRestInTheBrowser, ASessionOfThreeBooksKeepsTheBarsFirstHeight) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  const auto seen = three_books("bar");
  if (HasFatalFailure()) return;
  expect_steps(seen, kept_at_each_size({"review", "book", "questions", "home"}));
}

// Each tab the strip shows is readable, whole or cut short with an ellipsis after a few
// of its letters, and pressed at its middle; the tab of the page shown is among them, and
// the others are in the list of every tab.
TEST(BarAtRestInTheBrowser, TheTabsShownAreReadableAndPressedAtTheirMiddle) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  const auto seen = three_books("tabs");
  if (HasFatalFailure()) return;
  const std::string tabs = R"({"unreadable":[],"not_pressed":[],"shown_tab":true,"every_tab":true})";
  expect_steps(seen, each_size("tabs", window_sizes, R"({"review":)" + tabs + R"(,"book":)" + tabs + R"(,"questions":)" + tabs + R"(,"home":)" + tabs + "}"));
}

// A session of one book, its pages with headings: a phone's bar holds the brand, "Pages",
// the contents' sign, the one tab, the search, the theme and the connection, and the tab
// still stands readable in it (it stood cut to its first letter).
TEST(BarAtRestInTheBrowser, TheOneTabOfACrowdedPhoneBarIsReadable) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  WebServer server;
  const auto folder = server.folder("book");
  std::filesystem::copy(std::filesystem::path(ZENIP_FIXTURES_DIR) / "web" / "book", folder, std::filesystem::copy_options::recursive);
  const std::string book = server.open(folder, "fixture");
  const auto seen = run_browser_script("bar_at_rest.mjs", {server.url, (build_folder() / "screenshots").string(), "tabs",
                                                           "home|index|/d/" + book, "page|index|/d/" + book + "/p/index"});
  const std::string tab = R"({"unreadable":[],"not_pressed":[],"shown_tab":true,"every_tab":true})";
  expect_steps(seen, each_size("tabs", window_sizes, R"({"home":)" + tab + R"(,"page":)" + tab + "}"));
}

TEST(BarAtRestInTheBrowser, AReviewOfOneBookWithThreeQuestionsKeepsTheBarsFirstHeight) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  ReviewBook review;
  ASSERT_NO_FATAL_FAILURE(prepare(review, 3));
  auto seen = run_browser_script("bar_at_rest.mjs", {review.server.url, (build_folder() / "screenshots").string(), "bar",
                                                     "review|review-feature-x|/d/" + review.book + "/p/review-feature-x"});
  expect_steps(seen, kept_at_each_size({"review"}));
}

}  // namespace
}  // namespace zenip::web::testing
