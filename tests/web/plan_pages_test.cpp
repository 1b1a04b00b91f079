// A book's plan pages in a real browser against a real `zenip server run`: the page
// list's plan progress drawn with the row from the first, whichever of the outline and
// the settings answers first, and the waiting questions named by their page's title.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "web_harness.hpp"

namespace zenip::web::testing {
namespace {

TEST(PlanPagesInTheBrowser, ProgressFromTheFirstDrawAndWaitingByTitle) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  WebServer server;
  std::ofstream(server.home() / "config.toml") << "[appearance]\npage_progress = true\n";
  const auto book_folder = server.folder("plans");
  std::filesystem::create_directories(book_folder);
  zenip::testing::write_text(book_folder / "index.md", "# Home\n\nThe plans.\n");
  zenip::testing::write_text(book_folder / "plan.md", "# Plan\n\n- [x] Write it\n- [ ] Ship it\n");
  zenip::testing::write_text(book_folder / "audit.md",
                             "---\ntitle: Audit Home\n---\n\n```questions\nid: audit\nquestions:\n  - id: go\n"
                             "    header: Go on\n    question: Go on?\n    options:\n      - label: \"Yes\"\n"
                             "      - label: \"No\"\n```\n");
  const std::string book = server.open(book_folder, "plans");

  auto seen = run_browser_script("plan_pages.mjs", {server.url, book, (build_folder() / "screenshots").string()});
  std::vector<StepSeen> cases;
  for (const std::string width : {"1400", "900", "390"}) {
    cases.push_back({"progress_" + width,
                     R"({"drawn_before_the_setting":false,"first_drawn_with":"1/2","shown":"1/2","visible":true})"});
    cases.push_back({"waiting_" + width, R"j("Questions: Go on (1 of 1 open, page Audit Home)")j"});
  }
  expect_steps(seen, cases);
}

}  // namespace
}  // namespace zenip::web::testing
