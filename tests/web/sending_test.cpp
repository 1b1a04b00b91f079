// The session's "Send at once" and "Agents may resolve" and a conversation's "Agent
// may resolve" in a real browser against a real `zenip server run` with the stand-in
// herdr as the attached agent's terminal, at the three widths the pages are made for.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/process.hpp"
#include "web_harness.hpp"

namespace zenip::web::testing {
namespace {

TEST(SendingInTheBrowser, NothingGoesUntilSendWhileSendAtOnceIsOff) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  zenip::testing::TempDir scratch;
  const auto scenario = scratch.path() / "scenario";
  std::filesystem::create_directories(scenario);
  std::ofstream(scenario / "w1:p1.status") << "idle";
  std::ofstream(scenario / "w1:p1.pane") << "";
  WebServer server({{"HERDR_SCENARIO", scenario.string()}, {"HERDR_LOG", (scratch.path() / "herdr.log").string()}});
  std::ofstream(server.home() / "config.toml")
      << "[herdr]\nenabled = true\npath = \"" << ZENIP_FAKES_DIR << "/herdr-pane/herdr\"\n";
  auto book_folder = server.fixture_book();
  const std::string book = server.open(book_folder, "fixture");

  auto attached = attach_with_scenario(server, scenario, "claude");
  ASSERT_TRUE(attached.success()) << attached.stderr_text << attached.stdout_text;

  auto seen = run_browser_script("sending.mjs", {server.url, book, (scenario / "w1:p1.pane").string()});
  std::vector<StepSeen> expected;
  for (const std::string width : {"1400", "900", "390"}) {
    expected.push_back({"held_" + width, R"j({"before":true,"in_pane":false,"send_shown":true,"fits":true})j"});
    expected.push_back({"sent_" + width, R"j({"handed_back":true,"carried":true,"send_gone":true})j"});
  }
  // The session's switch flips at each width; the next width's conversation starts with it.
  for (const auto& [width, was] : std::vector<std::pair<std::string, bool>>{{"1400", false}, {"900", true}, {"390", false}}) {
    const std::string on = was ? "true" : "false";
    const std::string off = was ? "false" : "true";
    expected.push_back({"resolve_switches_" + width, R"j({"started":)j" + on + R"j(,"now":)j" + off +
                                                         R"j(,"session_was":)j" + on + R"j(,"session_shown":)j" + off + "}"});
  }
  expect_steps(seen, expected);
}

}  // namespace
}  // namespace zenip::web::testing
