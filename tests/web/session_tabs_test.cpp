// The top bar's tabs of a session with three books open, in a real browser against a
// real `zenip server run`, a real repository and the real command line, at 1400x900,
// 1280x720, 1920x1080, 900 and 390 px, on a book's first page and on a review with the
// focus views' switch in the bar: every tab is reached by a press on what the human
// sees (the tab, or the list of every tab where the strip shows only some), and nothing
// lies over a tab the strip shows.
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

TEST(SessionTabsInTheBrowser, EveryTabIsReachedAndNoneLiesUnderAnotherControl) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  zenip::testing::ReviewRepo repo;
  WebServer server;
  std::ofstream(server.home() / "config.toml") << "[flags]\nfocus_views = true\n";
  std::vector<std::string> books;
  for (const std::string title : {"Rustc dev guide and its long name", "The Rust Programming Language", "Temporal Documentation"}) {
    std::string name = title;
    for (char& c : name) c = c == ' ' ? '-' : c;
    const auto folder = server.folder(name);
    zenip::testing::write_text(folder / "index.md", "# " + title + "\n\nThe first page of " + title + ".\n");
    books.push_back(server.open(folder, "reading"));
  }
  process::Command command;
  command.argv = {ZENIP_BINARY, "review", "open", books[0]};
  command.env["ZENIP_HOME"] = server.home().string();
  command.cwd = repo.repo;
  auto done = process::run(command);
  ASSERT_TRUE(done.success()) << done.stderr_text << done.stdout_text;
  std::filesystem::create_directories(build_folder() / "screenshots");

  std::vector<std::string> arguments = {server.url, (build_folder() / "screenshots").string(), books[0], "review-feature-x"};
  arguments.insert(arguments.end(), books.begin(), books.end());
  auto seen = run_browser_script("session_tabs.mjs", arguments);
  std::vector<StepSeen> cases;
  for (const std::string width : {"1400", "1280", "1920", "900", "390"}) {
    for (const std::string where : {"first_", "review_"}) {
      cases.push_back({where + width, R"({"reached":[true,true,true],"covered":[]})"});
    }
  }
  expect_steps(seen, cases);
}

}  // namespace
}  // namespace zenip::web::testing
