// The top bar of a review page with the focus views on, in a real browser against a
// real `zenip server run` and a real repository: the review's conversation has its pill
// in the bar and the focus views' switch comes in once the review is drawn; the bar
// keeps the height of its first frame throughout, so the page below it never moves.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/process.hpp"
#include "review/review_fixture.hpp"
#include "web_harness.hpp"

namespace zenip::web::testing {
namespace {

TEST(ReviewFocusBarInTheBrowser, TheTopBarKeepsItsHeightWhileTheSwitchComesIn) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  zenip::testing::ReviewRepo repo;
  WebServer server;
  std::ofstream(server.home() / "config.toml") << "[flags]\nfocus_views = true\n";
  const auto book_folder = server.folder("book");
  zenip::testing::write_text(book_folder / "index.md", "# Work\n\nThe work.\n");
  const std::string book = server.open(book_folder, "work");
  auto zenip = [&](const std::vector<std::string>& args) {
    process::Command command;
    command.argv = {ZENIP_BINARY};
    command.argv.insert(command.argv.end(), args.begin(), args.end());
    command.env["ZENIP_HOME"] = server.home().string();
    command.cwd = repo.repo;
    auto done = process::run(command);
    ASSERT_TRUE(done.success()) << done.stderr_text << done.stdout_text;
  };
  zenip({"review", "open", book});
  if (::testing::Test::HasFatalFailure()) return;
  // The agent's comment on a line of the review: the review page has its conversation.
  zenip({"comment", "add", book, "Why ten?", "--page", "review-feature-x", "--file", "src/app.txt", "--lines", "10", "--side", "new"});
  if (::testing::Test::HasFatalFailure()) return;

  auto seen = run_browser_script("review_focus_bar.mjs", {server.url, book, "review-feature-x", (build_folder() / "screenshots").string()});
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
