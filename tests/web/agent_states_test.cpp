// The agents' side in a real browser against a real `zenip server run` with the
// stand-in herdr as the attached agent's terminal: the notifier line, the identity on
// hover and the state following herdr live, at the three widths the pages are made for,
// and the row's "Terminal" focusing the agent's pane through herdr; an agent outside
// herdr following along while it waits with `zenip wait`.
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

TEST(AgentStatesInTheBrowser, NotifierIdentityAndLiveState) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  zenip::testing::TempDir scratch;
  const auto scenario = scratch.path() / "scenario";
  std::filesystem::create_directories(scenario);
  std::ofstream(scenario / "w1:p1.status") << "idle";
  WebServer server({{"HERDR_SCENARIO", scenario.string()}, {"HERDR_LOG", (scratch.path() / "herdr.log").string()}});
  std::ofstream(server.home() / "config.toml")
      << "[herdr]\nenabled = true\npath = \"" << ZENIP_FAKES_DIR << "/herdr-pane/herdr\"\n";
  auto book_folder = server.fixture_book();
  const std::string book = server.open(book_folder, "fixture");

  auto attached = attach_with_scenario(server, scenario, "claude");
  ASSERT_TRUE(attached.success()) << attached.stderr_text << attached.stdout_text;

  auto seen = run_browser_script("agent_states.mjs", {server.url, book, scenario.string()});
  std::vector<StepSeen> expected;
  for (const std::string width : {"1400", "900", "390"}) {
    expected.push_back({"panel_" + width, R"j({"notifier":"Agent attached (1) · 0 pushes delivered","listed":1,"badge":"Agents (1)","hover":true,"fits":true})j"});
    expected.push_back({"live_" + width, R"j(["working","waiting on a dialog","done","idle","unknown","unknown"])j"});
    if (width == "1400") expected.push_back({"terminal", R"j({"focused":true,"terminal":null,"raised":false})j"});
  }
  expect_steps(seen, expected);
  const std::string herdr_log = zenip::testing::read_text(scratch.path() / "herdr.log");
  EXPECT_NE(herdr_log.find(R"(["agent", "focus", "w1:p1"])"), std::string::npos) << herdr_log;
  // Without a desktop the raising of the terminal window is only noted.
  EXPECT_NE(zenip::testing::read_text(server.home() / "desktop.log").find("raise terminal unknown\n"), std::string::npos);
}

// An agent attached outside herdr: nothing reports a state for it, and its row says
// whether it waits with `zenip wait` instead of "unknown".
TEST(AgentStatesInTheBrowser, OutsideHerdrFollowsAlongWhileItWaits) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  WebServer server;
  auto book_folder = server.fixture_book();
  const std::string book = server.open(book_folder, "fixture");

  process::Command attach;
  attach.argv = {ZENIP_BINARY, "attach", "--session", "fixture", "--name", "outside", "--agent", "claude"};
  attach.env["ZENIP_HOME"] = server.home().string();
  attach.env["ZENIP_URL"] = std::nullopt;
  attach.env["HERDR_ENV"] = std::nullopt;
  attach.env["HERDR_PANE_ID"] = std::nullopt;
  attach.timeout = std::chrono::seconds(30);
  auto attached = process::run(attach);
  ASSERT_TRUE(attached.success()) << attached.stderr_text << attached.stdout_text;

  auto seen = run_browser_script("agent_waiting.mjs", {server.url, book, ZENIP_BINARY, server.home().string()});
  expect_steps(seen, {
                         {"outside_herdr_1400", R"j(["not waiting","following along","not waiting"])j"},
                         {"outside_herdr_900", R"j(["not waiting","following along"])j"},
                         {"outside_herdr_390", R"j(["not waiting","following along"])j"},
                     });
}

}  // namespace
}  // namespace zenip::web::testing
