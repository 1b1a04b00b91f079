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
  AgentOnTheFixtureBook fixture("idle", "› ready\n");
  ASSERT_TRUE(fixture.attached.success()) << fixture.attached.stderr_text << fixture.attached.stdout_text;
  const std::string session = fixture.session_id();
  ASSERT_FALSE(session.empty());
  zenip::testing::LineClient client = zenip::testing::LineClient::to(fixture.server.home());
  const auto bare = client.call("session.create", json::object{{"name", "bare"}});
  ASSERT_TRUE(bare.as_object().contains("result")) << json::to_compact(bare);

  auto seen = run_browser_script("agent_first_message.mjs",
                                 {fixture.server.url, session, fixture.book, std::string(bare.at("result").at("id").as_string()),
                                  fixture.scenario.string(),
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
