// The stop and tool-use hooks against a real server: a stop after a `--working` reply
// is held back once naming the thread; a tool use is recorded in the agent's roster.
#include <gtest/gtest.h>

#include "hook/hook_run.hpp"

namespace zenip::testing {
namespace {

class HooksOnARealServer : public ::testing::Test {
 protected:
  void SetUp() override {
    server.call("comment.add", params({{"document", "d1"}, {"body", "Please fix the intro"}, {"author", "user"}}));
    add_lead_agent(server);
  }
  // `zenip` as the lead in pane w1:p7.
  void as_lead(std::vector<std::string> args) {
    process::Command command;
    command.argv = {ZENIP_BINARY};
    command.argv.insert(command.argv.end(), args.begin(), args.end());
    command.env = {{"ZENIP_HOME", server.home().string()}, {"HERDR_ENV", "1"}, {"HERDR_PANE_ID", "w1:p7"}};
    process::Result result = process::run(command);
    ASSERT_TRUE(result.success()) << result.stderr_text << result.stdout_text;
  }
  ConversationServer server;
};

TEST_F(HooksOnARealServer, AStopAfterAWorkingReplyIsHeldBackOnce) {
  as_lead({"comment", "reply", "c1", "On it", "--working"});
  HookRun held = run_hook(server.home(), "stop", R"({"session_id":"cc-1","stop_hook_active":false})");
  EXPECT_EQ(held.exit_code, 0);
  EXPECT_EQ(held.err, "");
  json::value output = json::parse(held.out);
  EXPECT_EQ(output.at("decision"), "block");
  EXPECT_NE(std::string(output.at("reason").as_string()).find("c1"), std::string::npos) << held.out;
  HookRun stops = run_hook(server.home(), "stop", R"({"session_id":"cc-1","stop_hook_active":true})");
  EXPECT_EQ(stops.exit_code, 0);
  EXPECT_EQ(stops.out, "");
  // Answered: nothing holds it back.
  as_lead({"comment", "reply", "c1", "Fixed the intro."});
  HookRun answered = run_hook(server.home(), "stop", R"({"session_id":"cc-1","stop_hook_active":false})");
  EXPECT_EQ(answered.out, "");
}

TEST_F(HooksOnARealServer, AToolUseMarksTheAgentActive) {
  HookRun run = run_hook(server.home(), "tool-used",
                         R"({"session_id":"cc-1","tool_name":"Bash","tool_input":{"command":"npm test"}})");
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "");
  json::value lead = server.call("agent.list", params({{"session", "work"}})).at("collaborators").at(0);
  EXPECT_TRUE(lead.as_object().contains("active_at")) << lead;
}

}  // namespace
}  // namespace zenip::testing
