// A setting that sends data away is turned on only by the human's answer in the pages.
// The agent that asked goes on meanwhile: it ends its turn, uses a tool, writes a file,
// asks a question, a subagent of it ends. Each of these, run as the real `zenip hook`
// against a real server, settles an ordinary tool request the agent tool's own dialog
// asked the human about (when it names that request), and never the setting's consent.
#include <gtest/gtest.h>

#include "hook/hook_run.hpp"

namespace zenip::testing {
namespace {

constexpr std::string_view npm_test_fixture = R"({
  "session_id": "cc-1", "hook_event_name": "PermissionRequest", "tool_name": "Bash",
  "tool_input": {"command": "npm test", "description": "Run the tests"}})";

// The request as its last `permission_decided` event gave it; null when none came.
json::value decided_request(ConversationServer& server, std::string_view id) {
  json::value seen = server.call(
      "events.wait", params({{"since", 0}, {"kinds", json::array{"permission_decided"}}, {"timeout_ms", 0}}));
  json::value last;
  for (const auto& event : seen.at("events").as_array()) {
    const auto* request = event.as_object().if_contains("request");
    if (request != nullptr && request->at("id") == json::value(id)) last = *request;
  }
  return last;
}

// `zenip config set github.enabled true` as the lead in pane w1:p7.
std::future<process::Result> turn_on_github(const std::filesystem::path& home) {
  return std::async(std::launch::async, [home] {
    process::Command command;
    command.argv = {ZENIP_BINARY, "config", "set", "github.enabled", "true"};
    command.env = {{"ZENIP_HOME", home.string()}, {"HERDR_ENV", "1"}, {"HERDR_PANE_ID", "w1:p7"}};
    command.timeout = std::chrono::seconds(60);
    return process::run(command);
  });
}

struct GoingOn {
  std::string what;  // the test's name
  std::string event;
  std::string input;
  bool settles_the_tool_request;  // it names the Bash request the tool's dialog asked
};

void PrintTo(const GoingOn& going_on, std::ostream* out) { *out << going_on.what; }

class ConsentOfASetting : public ::testing::TestWithParam<GoingOn> {
 protected:
  void SetUp() override {
    server.call("comment.add", params({{"document", "d1"}, {"body", "Run the tests"}, {"page", "index"},
                                       {"author", "user"}}));
    add_lead_agent(server);
  }
  ConversationServer server{"documents/book"};
};

TEST_P(ConsentOfASetting, IsNeverSettledByTheAgentGoingOn) {
  const GoingOn& going_on = GetParam();
  auto tool_hook = start_hook(server.home(), "permission-request", std::string(npm_test_fixture));
  wait_for_requests(server, 1);  // p1, the Bash tool
  auto setting = turn_on_github(server.home());
  json::array open = wait_for_requests(server, 2);
  ASSERT_EQ(open[1].at("id"), json::value("p2"));
  ASSERT_EQ(open[1].at("tool"), json::value("zenip config set"));
  // The command's words reach the server as text.
  ASSERT_EQ(json::to_compact(open[1].at("input")), R"({"key":"github.enabled","value":"true"})");

  HookRun went_on = run_hook(server.home(), going_on.event, going_on.input);
  EXPECT_EQ(went_on.exit_code, 0) << went_on.err;

  // The hook's call was answered, so whatever it settled is settled now.
  json::array still_open = server.call("permission.list", params({{"session", "work"}})).at("permissions").as_array();
  std::vector<std::string> ids;
  for (const auto& request : still_open) ids.emplace_back(request.at("id").as_string());
  const std::vector<std::string> expected =
      going_on.settles_the_tool_request ? std::vector<std::string>{"p2"} : std::vector<std::string>{"p1", "p2"};
  EXPECT_EQ(ids, expected) << going_on.what;
  if (going_on.settles_the_tool_request) {
    const json::value settled = decided_request(server, "p1");
    ASSERT_TRUE(settled.is_object()) << going_on.what;
    EXPECT_EQ(settled.at("decision").at("by"), json::value("terminal"));
    EXPECT_EQ(settled.at("decision").at("behavior"), json::value("allow"));
  } else {
    decide(server, "p1", "deny");
  }
  tool_hook.get();

  // Only the human ends it: denied, the setting stays off.
  const auto config = server.home() / "config.toml";
  EXPECT_TRUE(!std::filesystem::exists(config) || read_text(config).find("[github]") == std::string::npos)
      << going_on.what << ": " << read_text(config);
  decide(server, "p2", "deny");
  process::Result refused = setting.get();
  EXPECT_FALSE(refused.success()) << going_on.what << ": " << refused.stdout_text;
  EXPECT_NE(refused.stderr_text.find("the human did not allow github.enabled = true"), std::string::npos)
      << going_on.what << ": " << refused.stderr_text << refused.stdout_text;
  const json::value denied = decided_request(server, "p2");
  ASSERT_TRUE(denied.is_object()) << going_on.what;
  EXPECT_EQ(denied.at("decision").at("by"), json::value("human")) << going_on.what;
  EXPECT_TRUE(!std::filesystem::exists(config) || read_text(config).find("[github]") == std::string::npos)
      << going_on.what << ": " << read_text(config);
}

const GoingOn ways_to_go_on[] = {
    {"Stop", "stop", R"({"session_id":"cc-1","stop_hook_active":false})", true},
    {"ToolUsed", "tool-used",
     R"({"session_id":"cc-1","tool_name":"Bash","tool_input":{"command":"npm test","description":"Run the tests"}})",
     true},
    // A report of the consent's own tool and input, as if it were a tool that ran.
    {"ConsentsOwnToolUsed", "tool-used",
     R"({"session_id":"cc-1","tool_name":"zenip config set","tool_input":{"key":"github.enabled","value":"true"}})",
     false},
    {"FileWritten", "file-written",
     R"({"session_id":"cc-1","tool_name":"Write","tool_input":{"file_path":"notes.md","content":"x"}})", false},
    {"AskQuestion", "ask-question",
     R"({"session_id":"cc-1","tool_name":"AskUserQuestion","tool_input":{"questions":[{"question":"Which one?",)"
     R"("header":"Pick","multiSelect":false,"options":[{"label":"A","description":"a"},)"
     R"({"label":"B","description":"b"}]}]}})",
     false},
    {"SubagentStop", "subagent-stop", R"({"session_id":"cc-1","agent_id":"sub-1","agent_type":"Explore"})", false},
};

INSTANTIATE_TEST_SUITE_P(WaysToGoOn, ConsentOfASetting, ::testing::ValuesIn(ways_to_go_on),
                         [](const ::testing::TestParamInfo<GoingOn>& info) { return info.param.what; });

}  // namespace
}  // namespace zenip::testing
