// A review's keys in a real browser against a real `zenip server run` and a real
// repository: N and P through its places across files, the lines a message names among
// them, and the focus views' keys
// leaving the code alone, the conversation and the code, or everything.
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

TEST(ReviewKeysInTheBrowser, PlacesAcrossFilesAndTheFocusViews) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  zenip::testing::ReviewRepo repo;
  // A long file of the branch, after the other two in the diff's order.
  zenip::testing::write_text(repo.repo / "src/long.txt", zenip::testing::numbered_lines(100));
  repo.commit(3, "a long file");
  WebServer server;
  std::ofstream(server.home() / "config.toml") << "[flags]\nfocus_views = true\n";
  const auto book_folder = server.folder("book");
  zenip::testing::write_text(book_folder / "index.md", "# Work\n\nThe work.\n");
  const std::string book = server.open(book_folder, "work");
  process::Command open_review;
  open_review.argv = {ZENIP_BINARY, "review", "open", book};
  open_review.env["ZENIP_HOME"] = server.home().string();
  open_review.cwd = repo.repo;
  auto opened = process::run(open_review);
  ASSERT_TRUE(opened.success()) << opened.stderr_text << opened.stdout_text;
  // Three places in three files, written by the script as the human would, in the
  // review's composer.
  auto seen = run_browser_script("review_keys.mjs", {server.url, book, "review-feature-x",
                                                     (build_folder() / "screenshots").string(), repo.repo.string()});
  std::vector<StepSeen> cases;
  const std::string lit = R"(,"outlined":true,"in_view":true})";
  for (const std::string width : {"1400", "900", "390"}) {
    std::string walked = "[";
    // Lines 12 of app.txt and 90 of long.txt have no thread: the agent's message names them.
    for (const std::string place :
         {"notes.md:1", "src/app.txt:10", "src/app.txt:12", "src/long.txt:80", "src/long.txt:90", "src/long.txt:80"}) {
      walked += (walked.size() > 1 ? R"(,{"place":")" : R"({"place":")") + place + "\"" + lit;
    }
    cases.push_back({"places_" + width, walked + "]"});
  }
  // The conversation is opened beside the code where it stands beside the page (not at
  // 390 px); the page list stands at the left only at 1400 px, the code under the
  // document in what the window leaves the page otherwise.
  for (const std::string width : {"1400", "900", "390"}) {
    const std::string beside = width == "390" ? "false" : "true";
    const std::string rest = R"(,"bar_fits":true})";
    cases.push_back({"focus_" + width,
                     R"({"code":{"document":false,"page_list":false,"conversation":false,"code_across":true)" + rest +
                         R"(,"conversation":{"document":false,"page_list":false,"conversation":)" + beside +
                         R"(,"code_across":true)" + rest + R"(,"all":{"document":true,"page_list":)" +
                         (width == "1400" ? "true" : "false") + R"(,"conversation":)" + beside +
                         R"(,"code_across":)" + (width == "1400" ? "false" : "true") + rest + "}"});
  }
  expect_steps(seen, cases);
}

}  // namespace
}  // namespace zenip::web::testing
