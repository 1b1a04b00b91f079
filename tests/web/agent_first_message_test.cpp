// "Start an agent…" with a first message on a session's own page, in a real browser
// against a real `zenip server run` with the stand-in herdr of tests/fakes/herdr-panes
// and the stand-in agent tools, at 1400x900, 1280x720, 1920x1080, 900x900 and 390x844:
// with no document on screen the message opens a conversation of the session's first
// document and the agent started is given it and told of it; a session without a
// document refuses before anything starts, the message kept in its field.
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

TEST(AgentFirstMessageInTheBrowser, AFirstMessageFromTheSessionsPageIsNeverDropped) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  zenip::testing::TempDir scratch;
  const auto scenario = scratch / "scenario";
  std::filesystem::create_directories(scenario);
  std::ofstream(scenario / "w1:p8.json") << R"({"result":{"agent":{"agent":"claude","agent_status":"idle"}}})";
  std::ofstream(scenario / "w1:p8.screen") << "› ready\n";
  zenip::testing::ScopedEnv scenario_env("HERDR_SCENARIO", scenario.string());
  zenip::testing::ScopedEnv log_env("HERDR_LOG", (scenario / "herdr.log").string());
  zenip::testing::ScopedEnv tools_env("PATH", std::string(ZENIP_FAKES_DIR) + "/agent-tools:" + std::getenv("PATH"));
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
  const auto bare = client.call("session.create", json::object{{"name", "bare"}});
  ASSERT_TRUE(bare.as_object().contains("result")) << json::to_compact(bare);

  auto seen = run_browser_script("agent_first_message.mjs",
                                 {server.url, std::string(session.at("result").at("id").as_string()), book,
                                  std::string(bare.at("result").at("id").as_string()), scenario.string(),
                                  (build_folder() / "screenshots").string()});
  std::vector<StepSeen> expected;
  for (const auto& size : window_sizes) {
    expected.push_back({"message_kept_" + size, R"({"said":"<agent> started, working on <thread>","given":true,"told":true,)"
                                                R"("body":"Read the setup steps ()" + size + ").\"}"});
    if (size.starts_with("390")) continue;
    expected.push_back({"refused_" + size,
                        R"({"said":"This session has no document to hold the first message: open one, or start without a message.",)"
                        R"("kept":"Nowhere to go.","agents":[]})"});
  }
  expect_steps(seen, expected);
}

}  // namespace
}  // namespace zenip::web::testing
