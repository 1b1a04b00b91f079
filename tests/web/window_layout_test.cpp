// The window around the page's text in a real browser against a real `zenip server
// run`, with an attached agent's answers and questions waiting: the session row's
// steps, the top bar's badges and pill, the dock's boxes and a block's "+" each in
// their own room at 1400, 900 and 390 px, light and dark, also beside the open
// conversations panel. Screenshots go to build/screenshots/window-*.png.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/process.hpp"
#include "web_harness.hpp"

namespace zenip::web::testing {
namespace {

// The agent's pane: its conversations and answers come from it.
void as_agent(const WebServer& server, std::vector<std::string> argv) {
  process::Command command;
  command.argv = {ZENIP_BINARY};
  command.argv.insert(command.argv.end(), argv.begin(), argv.end());
  command.env["ZENIP_HOME"] = server.home().string();
  command.env["ZENIP_URL"] = std::nullopt;
  command.env["HERDR_ENV"] = "1";
  command.env["HERDR_PANE_ID"] = "w1:p7";
  auto result = process::run(command);
  ASSERT_TRUE(result.success()) << result.stderr_text << result.stdout_text;
}

TEST(WindowLayoutInTheBrowser, NothingStandsOverTheSessionRowThePillOrTheText) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  WebServer server;
  const auto folder = server.folder("guide");
  std::string guide = "# Guide\n\nHow the guide is read, in a first paragraph long enough to reach across the column.\n\n";
  for (int section = 1; section <= 6; ++section) {
    guide += "## Section " + std::to_string(section) + "\n\nWhat section " + std::to_string(section) +
             " says, in words that fill a line or two of the text column.\n\n";
  }
  zenip::testing::write_text(folder / "index.md", "# Home\n\nThe guide's start.\n");
  zenip::testing::write_text(folder / "guide.md", guide);
  zenip::testing::write_text(folder / "plan.md",
                             "# Plan\n\n```questions\nid: plan\nquestions:\n  - id: db\n    header: Database\n"
                             "    question: Which database?\n    options:\n      - label: Postgres\n      - label: SQLite\n```\n");
  const std::string book = server.open(folder, "guide");
  as_agent(server, {"attach", "--session", "guide", "--name", "lead"});
  for (const char* words : {"Which section comes first?", "Shall the intro be shorter?", "Is the plan settled?"}) {
    as_agent(server, {"comment", "add", book, words, "--page", "guide"});
  }
  as_agent(server, {"comment", "reply", "c2", "Shortening it now.", "--working"});

  auto seen = run_browser_script("window_layout.mjs", {server.url, book, (build_folder() / "screenshots").string()});
  const std::string sound =
      R"("session_row_covered":[],"top_bar_cut":[],"over_the_text":[],"plus_touching":[],"pressed_elsewhere":[],)"
      R"("contents_covered":0,"panel_parts_hidden":[]})";
  std::vector<StepSeen> cases;
  for (const std::string width : {"1400", "900", "390"}) {
    for (const std::string colours : {"light", "dark"}) {
      cases.push_back({"page_" + width + "_" + colours,
                       R"({"pill":"Conversations 3 · 3 unread · 2 need you · 1 working",)" + sound});
      cases.push_back({"panel_" + width + "_" + colours, "{" + sound});
    }
  }
  expect_steps(seen, cases);
}

}  // namespace
}  // namespace zenip::web::testing
