// The animation of a working Claude Code agent in a real browser against a real `zenip
// server run` with the stand-in herdr of tests/fakes/herdr-panes, at 1400x900,
// 1280x720, 1920x1080, 900x900 and 390x844: the pages draw their own, ask nothing of
// the route for the maker's app this server cannot have, and log no error doing so.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/json.hpp"
#include "support/scoped.hpp"
#include "support/server_harness.hpp"
#include "web_harness.hpp"

namespace zenip::web::testing {
namespace {

TEST(AgentAnimationInTheBrowser, AWorkingAgentsAnimationAsksForNothingThatIsNotThere) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  zenip::testing::TempDir scratch;
  const auto scenario = scratch / "scenario";
  std::filesystem::create_directories(scenario);
  std::ofstream(scenario / "w1:p8.json") << R"({"result":{"agent":{"agent":"claude","agent_status":"working"}}})";
  std::ofstream(scenario / "w1:p8.screen") << "› working\n";
  zenip::testing::ScopedEnv scenario_env("HERDR_SCENARIO", scenario.string());
  WebServer server;
  std::ofstream(server.home() / "config.toml")
      << "[herdr]\nenabled = true\npath = \"" << ZENIP_FAKES_DIR << "/herdr-panes/herdr\"\n";
  auto book_folder = server.folder("book");
  std::filesystem::copy(std::filesystem::path(ZENIP_FIXTURES_DIR) / "web" / "book", book_folder,
                        std::filesystem::copy_options::recursive);
  const std::string book = server.open(book_folder, "fixture");
  auto attached = attach_with_scenario(server, scenario, "agent", "w1:p8");
  ASSERT_TRUE(attached.success()) << attached.stderr_text << attached.stdout_text;

  zenip::testing::LineClient client = zenip::testing::LineClient::to(server.home());
  const auto session = client.call("session.get", json::object{{"target", "fixture"}});
  ASSERT_TRUE(session.as_object().contains("result")) << json::to_compact(session);
  auto seen = run_browser_script("agent_animation_quiet.mjs",
                                 {server.url, book, std::string(session.at("result").at("id").as_string())});
  expect_steps(seen, each_size("walk", window_sizes, R"({"animations":["own/absent"],"assets":[],"errors":[]})"));
}

}  // namespace
}  // namespace zenip::web::testing
