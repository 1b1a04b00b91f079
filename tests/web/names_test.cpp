// Names where a human reads them, in a real browser against a real `zenip server run`,
// at the three widths the pages are made for: a diagram's node by its label, the page an
// agent works on by its title.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/process.hpp"
#include "web_harness.hpp"

namespace zenip::web::testing {
namespace {

TEST(NamesInTheBrowser, NodeLabelsAndPageTitles) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  zenip::testing::TempDir scratch;
  const auto scenario = scratch.path() / "scenario";
  std::filesystem::create_directories(scenario);
  std::ofstream(scenario / "w1:p1.status") << "working";
  WebServer server({{"HERDR_SCENARIO", scenario.string()}});
  std::ofstream(server.home() / "config.toml")
      << "[herdr]\nenabled = true\npath = \"" << ZENIP_FAKES_DIR << "/herdr-pane/herdr\"\n";
  auto book_folder = server.fixture_book();
  const std::string book = server.open(book_folder, "fixture");
  auto attached = attach_with_scenario(server, scenario, "claude");
  ASSERT_TRUE(attached.success()) << attached.stderr_text << attached.stdout_text;

  // The agent says it works on the page guide/setup, titled "Setup".
  process::Command working;
  working.argv = {ZENIP_BINARY, "working", book, "Checking the steps", "--page", "guide/setup", "--session", "fixture"};
  working.env["ZENIP_HOME"] = server.home().string();
  working.env["ZENIP_URL"] = std::nullopt;
  working.env["HERDR_ENV"] = "1";
  working.env["HERDR_PANE_ID"] = "w1:p1";
  working.env["HERDR_SCENARIO"] = scenario.string();
  working.env["CLAUDE_CODE_SESSION_ID"] = "s-1";
  working.timeout = std::chrono::seconds(30);
  auto said = process::run(working);
  ASSERT_TRUE(said.success()) << said.stderr_text << said.stdout_text;

  auto seen = run_browser_script("names.mjs", {server.url, book});
  std::vector<StepSeen> expected;
  for (const std::string width : {"1400", "900", "390"}) {
    expected.push_back({"node_" + width, R"j("node Start here")j"});
    expected.push_back({"activity_" + width, R"j("on Setup: Checking the steps")j"});
  }
  expect_steps(seen, expected);
}

}  // namespace
}  // namespace zenip::web::testing
