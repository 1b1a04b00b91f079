// The reporting hooks and the stop hook as agent tools run them: the real `zenip hook`
// against no server, against a stand-in server that records what it is sent and
// answers as told, and with a standard input that never closes.
#include <gtest/gtest.h>

#include <thread>

#include "client/socket_path.hpp"
#include "hook/hook_run.hpp"
#include "support/scoped.hpp"
#include "support/socket_stand_in.hpp"

namespace zenip::testing {
namespace {

using namespace std::chrono_literals;

// A hook lives about 2 seconds at most (300 ms for its input, 1.7 s for its request);
// one that has not ended long after, on however loaded a machine, waits for something
// it should not.
constexpr auto hung_hook = 20s;

// The stand-in behind the home's socket file, with the token the tests expect.
class StandInServer : public SocketStandIn {
 public:
  StandInServer(const std::filesystem::path& home, json::value reply, std::chrono::milliseconds delay = 0ms)
      : SocketStandIn(socket_file_of(home), "secret-token", std::move(reply), delay) {}

 private:
  static std::filesystem::path socket_file_of(const std::filesystem::path& home) {
    ScopedEnv env("ZENIP_HOME", home.string());
    return client::socket_path();
  }
};

// The request the hook sent, once its connection ended (the hook has ended: the
// connection goes with it, whether or not it waited for the answer).
json::value request_of(StandInServer& server) {
  auto lines = server.received();
  if (lines.size() != 2) throw std::runtime_error("no request came");
  EXPECT_EQ(lines[0], "secret-token");
  return json::parse(lines[1]);
}

TEST(ReportingHooks, WithoutAServerEveryEventEndsQuietlyAndStartsNone) {
  TempDir home;
  for (std::string event : {"subagent-start", "subagent-stop", "context", "permission-request", "permission-ask",
                            "ask-question", "stop", "file-written", "tool-used"}) {
    HookRun run = run_hook(home.path(), event, R"({"tool_name":"Bash","tool_input":{"command":"ls"}})");
    EXPECT_EQ(run.exit_code, 0) << event;
    EXPECT_EQ(run.out, "") << event;
    EXPECT_EQ(run.err, "") << event;
    EXPECT_LT(run.took, hung_hook) << event;
  }
  EXPECT_FALSE(std::filesystem::exists(home.path() / "runtime.json"));
  EXPECT_FALSE(std::filesystem::exists(home.path() / "zenip-server.log"));
}

TEST(ReportingHooks, ToolUseSendsOnlyTheReducedInputWithThePane) {
  TempDir home;
  StandInServer server(home.path(), json::object{});
  HookRun run = run_hook(home.path(), "tool-used",
                         R"({"tool_name":"Edit","session_id":"s1","tool_input":{"file_path":"/r/a.md",
                             "old_string":"secret"},"tool_response":"done"})");
  EXPECT_EQ(run.out, "");
  json::value request = request_of(server);
  EXPECT_EQ(request.at("method"), json::value("agent.hook"));
  EXPECT_EQ(request.at("params").at("event"), json::value("tool-used"));
  EXPECT_EQ(json::to_compact(request.at("params").at("caller")), R"({"pane":"w1:p7"})");
  const json::value& input = request.at("params").at("input");
  EXPECT_EQ(input.as_object().size(), 4u);
  EXPECT_EQ(json::to_compact(input.at("tool_input")), R"({"file_path":"/r/a.md","notebook_path":null})");
  EXPECT_EQ(json::to_compact(request).find("secret"), std::string::npos);
}

TEST(ReportingHooks, FileWrittenForwardsTheWholeInputAndACallerOnlyInsideHerdr) {
  TempDir home;
  StandInServer server(home.path(), json::object{});
  run_hook(home.path(), "file-written", R"({"tool_input":{"file_path":"/r/a.md","content":"x"}})",
           {{"HERDR_ENV", "true"}});
  json::value request = request_of(server);
  EXPECT_EQ(json::to_compact(request.at("params").at("input")),
            R"({"tool_input":{"file_path":"/r/a.md","content":"x"}})");
  EXPECT_EQ(json::to_compact(request.at("params").at("caller")), "{}");
}

TEST(ReportingHooks, AServerSlowerThanTheLimitIsLeftBehind) {
  TempDir home;
  StandInServer server(home.path(), json::object{}, 60s);
  HookRun run = run_hook(home.path(), "context", R"({"session_id":"s","tokens":1,"limit":2})");
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_LT(run.took, hung_hook);
}

TEST(ReportingHooks, AStandardInputLeftOpenStillEndsTheHookQuickly) {
  TempDir home;
  // The pipe's writer keeps standard input open until the hook has ended (a minute at
  // most); the hook gives up after 300 ms and leaves, its reader thread still blocked.
  process::Command command;
  command.argv = {"sh", "-c",
                  "{ for i in $(seq 1200); do [ -f ended ] && break; sleep 0.05; done; } | { s=$(date +%s%N); "
                  "\"$0\" hook tool-used >out 2>err; echo $? $(( ($(date +%s%N) - s) / 1000000 )); touch ended; }",
                  ZENIP_BINARY};
  command.env = {{"ZENIP_HOME", home.path().string()}};
  command.cwd = home.path();
  process::Result result = process::run(command);
  std::istringstream words(result.stdout_text);
  int code = -1;
  long ms = -1;
  words >> code >> ms;
  EXPECT_EQ(code, 0);
  EXPECT_GE(ms, 250);
  EXPECT_LT(ms, std::chrono::milliseconds(hung_hook).count());
  EXPECT_EQ(read_text(home.path() / "out"), "");
  EXPECT_EQ(read_text(home.path() / "err"), "");
}

TEST(StopHook, HoldsTheAgentBackNamingTheThreadOnce) {
  TempDir home;
  {
    StandInServer server(home.path(), json::parse(R"({"session":"work","name":"lead","threads":[{"id":"c1"}]})"));
    HookRun run = run_hook(home.path(), "stop", R"({"session_id":"cc-1","stop_hook_active":false})");
    json::value request = request_of(server);
    EXPECT_EQ(request.at("method"), json::value("agent.unanswered"));
    EXPECT_EQ(json::to_compact(request.at("params")), R"({"caller":{"pane":"w1:p7"},"session_id":"cc-1"})");
    json::value output = json::parse(run.out);
    EXPECT_EQ(output.at("decision"), json::value("block"));
    EXPECT_NE(std::string(output.at("reason").as_string()).find("- c1 has no answer yet. Answer it:"),
              std::string::npos);
  }
  // Once held back, it stops: no request at all.
  StandInServer server(home.path(), json::parse(R"({"session":"work","name":"lead","threads":[{"id":"c1"}]})"));
  HookRun run = run_hook(home.path(), "stop", R"({"stop_hook_active":true})");
  EXPECT_EQ(run.out, "");
  EXPECT_TRUE(server.lines().empty());
}

// The answer may come in the object form or the array form (session, name, threads),
// and each thread in either form too; all hold the agent back alike.
TEST(StopHook, ReadsTheAnswerInEachForm) {
  struct Case {
    const char* name;
    const char* answer;
  };
  const Case cases[] = {
      {"object", R"({"session":"work","name":"lead","threads":[{"id":"c1","title":"Intro"}]})"},
      {"array with object threads", R"(["work","lead",[{"id":"c1","title":"Intro"}]])"},
      {"array with array threads", R"(["work","lead",[["c1","Intro"]]])"},
  };
  for (const auto& c : cases) {
    TempDir home;
    StandInServer server(home.path(), json::parse(c.answer));
    HookRun run = run_hook(home.path(), "stop", R"({"session_id":"cc-1"})");
    ASSERT_FALSE(run.out.empty()) << c.name;
    json::value output = json::parse(run.out);
    EXPECT_EQ(output.at("decision"), json::value("block")) << c.name;
    const std::string reason(output.at("reason").as_string());
    EXPECT_NE(reason.find("session `work` as `lead`"), std::string::npos) << c.name;
    EXPECT_NE(reason.find("- c1 \"Intro\" has no answer yet."), std::string::npos) << c.name;
  }
}

TEST(StopHook, InputThatIsNoJsonStillAsksWithANullSession) {
  TempDir home;
  StandInServer server(home.path(), json::parse(R"({"session":"work","name":"lead","threads":[]})"));
  HookRun run = run_hook(home.path(), "stop", "not json");
  EXPECT_EQ(json::to_compact(request_of(server).at("params").at("session_id")), "null");
  EXPECT_EQ(run.out, "");
}

}  // namespace
}  // namespace zenip::testing
