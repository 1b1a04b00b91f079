// Review pages in a real browser against a real `zenip server run` and a real
// repository: the page opened with the real `zenip review open`, two lines commented
// on, and the conversation following its lines when a commit moves them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/json.hpp"
#include "core/process.hpp"
#include "review/review_fixture.hpp"
#include "web_harness.hpp"

namespace zenip::web::testing {
namespace {

TEST(ReviewsInTheBrowser, ACommentFollowsItsLinesAcrossACommit) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  zenip::testing::ReviewRepo repo;
  WebServer server;
  auto book_folder = server.folder("book");
  std::filesystem::create_directories(book_folder);
  std::ofstream(book_folder / "index.md") << "# Work\n\nThe work.\n";
  const std::string book = server.open(book_folder, "fixture");

  process::Command open;
  open.argv = {ZENIP_BINARY, "review", "open", book};
  open.env["ZENIP_HOME"] = server.home().string();
  open.cwd = repo.repo;
  auto opened = process::run(open);
  ASSERT_TRUE(opened.success()) << opened.stderr_text << opened.stdout_text;
  auto answer = json::parse(opened.stdout_text);
  ASSERT_EQ(std::string(answer.at("page").as_string()), "review-feature-x");

  auto seen = run_browser_script("reviews.mjs", {server.url, book, "review-feature-x", repo.repo.string()});
  expect_steps(seen, {
      {"drawn", R"({"header":"feature/x → origin/main","files":["notes.md","src/app.txt"]})"},
      {"composed", R"({"lines":"Lines 10-11","github":0})"},
      {"commented", R"([{"start":10,"end":11,"outdated":false}])"},
      {"opened_while_one_goes", R"({"lines":"Lines 2-2","words":"Second."})"},
      {"moved_down", R"([{"start":13,"end":14,"outdated":false}])"},
  });
}

}  // namespace
}  // namespace zenip::web::testing
