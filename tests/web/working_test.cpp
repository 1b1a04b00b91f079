// What an agent says it works on (`zenip working`), in a real browser against a real
// `zenip server run`: said from the attached agent's pane and from a plain shell, shown
// on the page it names and beside it in the page list at the three widths, still after a
// reload, and gone once the agent says it is done.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/process.hpp"
#include "web_harness.hpp"

namespace zenip::web::testing {
namespace {

// `zenip working ...` as the agent in herdr pane `pane` runs it, or a plain shell
// (no pane).
void say_working(const WebServer& server, const std::filesystem::path& scenario, const std::string& pane,
                 const std::vector<std::string>& args) {
  process::Command command;
  command.argv = {ZENIP_BINARY, "working"};
  command.argv.insert(command.argv.end(), args.begin(), args.end());
  command.env["ZENIP_HOME"] = server.home().string();
  command.env["ZENIP_URL"] = std::nullopt;
  command.env["HERDR_SCENARIO"] = scenario.string();
  if (pane.empty()) {
    command.env["HERDR_ENV"] = std::nullopt;
    command.env["HERDR_PANE_ID"] = std::nullopt;
  } else {
    command.env["HERDR_ENV"] = "1";
    command.env["HERDR_PANE_ID"] = pane;
    command.env["CLAUDE_CODE_SESSION_ID"] = "s-1";
  }
  command.timeout = std::chrono::seconds(30);
  auto result = process::run(command);
  ASSERT_TRUE(result.success()) << result.stderr_text << result.stdout_text;
}

TEST(WorkingInTheBrowser, WhatAnAgentWorksOnStandsOnThePageAndInTheList) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  zenip::testing::TempDir scratch;
  const auto scenario = scratch.path() / "scenario";
  std::filesystem::create_directories(scenario);
  std::ofstream(scenario / "w1:p1.status") << "working";
  std::ofstream(scenario / "w1:p1.pane") << "";
  WebServer server({{"HERDR_SCENARIO", scenario.string()}, {"HERDR_LOG", (scratch.path() / "herdr.log").string()}});
  std::ofstream(server.home() / "config.toml")
      << "[herdr]\nenabled = true\npath = \"" << ZENIP_FAKES_DIR << "/herdr-pane/herdr\"\n";
  const std::string book = server.open(server.fixture_book(), "fixture");
  auto attached = attach_with_scenario(server, scenario, "claude");
  ASSERT_TRUE(attached.success()) << attached.stderr_text << attached.stdout_text;

  say_working(server, scenario, "w1:p1", {book, "--page", "index", "Rewriting the intro"});
  say_working(server, scenario, "", {book, "--page", "guide/setup", "Checking the steps"});

  auto seen = run_browser_script("working.mjs", {server.url, book, (build_folder() / "screenshots").string(),
                                                 ZENIP_BINARY, server.home().string()});
  const std::string shown =
      R"j({"page":"claude is working on this page: Rewriting the intro","list":["claude","Rewriting the intro"],)j"
      R"j("title":"claude: Rewriting the intro","under_title":true,"inside":true,"other_page_line":0,)j"
      R"j("other_list":["An agent","Checking the steps"]})j";
  std::vector<StepSeen> expected;
  for (const std::string width : {"1400", "900", "390"}) {
    expected.push_back({"shown_" + width, shown});
    expected.push_back({"after_reload_" + width, shown});
  }
  expected.push_back({"done", R"j({"page_lines":0,"list_marks":["guide/setup"]})j"});
  expect_steps(seen, expected);
}

}  // namespace
}  // namespace zenip::web::testing
