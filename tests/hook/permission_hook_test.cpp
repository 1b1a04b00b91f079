// The permission hooks as Claude Code and the OpenCode plugin run them: the real
// `zenip hook` with a fixture on standard input, against a real server on a
// temporary home, the human deciding over /api/rpc as the pages do.
#include <gtest/gtest.h>
#include <signal.h>

#include <thread>

#include "hook/hook_run.hpp"

namespace zenip::testing {
namespace {

using namespace std::chrono_literals;

// The order of the two suggestions matters: they are offered as `always-0` and `always-1` by their
// zero-based place, so the mode change is `always-0` and the rule for `npm test:*` is `always-1`.
// Swapping them would break the labels and the output the tests below expect.
constexpr std::string_view bash_fixture = R"({
  "session_id": "cc-1", "hook_event_name": "PermissionRequest", "tool_name": "Bash",
  "tool_input": {"command": "npm test", "description": "Run the tests"},
  "permission_suggestions": [
    {"type": "setMode", "mode": "acceptEdits", "destination": "session"},
    {"type": "addRules", "rules": [{"toolName": "Bash", "ruleContent": "npm test:*"}], "behavior": "allow",
     "destination": "localSettings"}
  ]})";

class PermissionHook : public ::testing::Test {
 protected:
  PermissionHook() = default;
  // This initializer takes the place of the default one on `server`, so a single server is built,
  // already with the extra environment. `env` is taken by value and moved on.
  explicit PermissionHook(std::map<std::string, std::string> env) : server("documents/book", std::move(env)) {}
  // The user's comment opens the thread `c1` that requests are later expected to carry, and the
  // lead agent is what ties the hook's pane to a session. Without that agent the hook prints
  // nothing, as the last test shows.
  void SetUp() override {
    server.call("comment.add", params({{"document", "d1"}, {"body", "Run the tests"}, {"page", "index"},
                                       {"author", "user"}}));
    add_lead_agent(server);
  }
  ConversationServer server{"documents/book"};
};

// A request nobody waits for is withdrawn after a second here, not the shipped 20: only
// for the asker that goes away. A hook that waits asks again a second after a restart,
// so every other test keeps the shipped delay.
class DroppedAsker : public PermissionHook {
 protected:
  DroppedAsker() : PermissionHook({{"ZENIP_PERMISSION_UNWATCHED_MS", "1000"}}) {}
};

// The hook blocks until there is a decision, so it runs in the background. The order is fixed:
// start it, wait until its request is listed, decide, and only then call `get()`, which would
// otherwise wait for an answer nobody gives.
TEST_F(PermissionHook, TheHumansAnswerInThePagesIsPrintedForClaudeCode) {
  auto hook = start_hook(server.home(), "permission-request", std::string(bash_fixture));
  json::array open = wait_for_requests(server, 1);
  const json::value& request = open[0];
  EXPECT_EQ(request.at("collaborator"), json::value("lead"));
  EXPECT_EQ(request.at("thread"), json::value("c1"));
  EXPECT_EQ(request.at("summary"), json::value("npm test"));
  std::vector<std::string> labels;
  for (const auto& option : request.at("options").as_array()) labels.emplace_back(option.at("label").as_string());
  // One option comes from each suggestion, in the fixture's order, between the fixed first and
  // last ones.
  EXPECT_EQ(labels, (std::vector<std::string>{"Allow once", "Allow all edits for this session",
                                              "Always allow Bash(npm test:*) in this project", "Deny"}));

  json::value answer = decide(server, "p1", "once");
  EXPECT_EQ(answer.at("result").at("request").at("decision").at("by"), json::value("human"));
  HookRun run = hook.get();
  EXPECT_EQ(run.exit_code, 0) << server.log();
  EXPECT_EQ(run.err, "");
  // A single approval carries no `updatedPermissions`; compare the output for `always-1` in the
  // next test.
  EXPECT_EQ(run.out, R"({"hookSpecificOutput":{"hookEventName":"PermissionRequest","decision":{"behavior":"allow"}}})"
                     "\n");
}

TEST_F(PermissionHook, AlwaysOneCarriesExactlyTheSecondSuggestion) {
  auto hook = start_hook(server.home(), "permission-request", std::string(bash_fixture));
  wait_for_requests(server, 1);
  decide(server, "p1", "always-1");
  EXPECT_EQ(hook.get().out,
            R"({"hookSpecificOutput":{"hookEventName":"PermissionRequest","decision":{"behavior":"allow","updatedPermissions":[{"type":"addRules","rules":[{"toolName":"Bash","ruleContent":"npm test:*"}],"behavior":"allow","destination":"localSettings"}]}}})"
            "\n");
}

// Each refused attempt must leave the request as it was. The plain call is forbidden and `maybe`
// is not among the options, yet `deny` still goes through afterwards. The late `once` then fails,
// and the hook prints the denial.
TEST_F(PermissionHook, OnlyTheHumanDecidesAndOnlyOnce) {
  auto hook = start_hook(server.home(), "permission-request", std::string(bash_fixture));
  wait_for_requests(server, 1);
  json::object refused = server.error("permission.decide", params({{"id", "p1"}, {"option", "once"}}));
  EXPECT_EQ(refused.at("code"), json::value("forbidden"));
  json::value wrong = decide(server, "p1", "maybe");
  EXPECT_EQ(wrong.at("error").at("message"),
            json::value("`maybe` is no answer to `p1`; it offers once, always-0, always-1, deny"));
  decide(server, "p1", "deny");
  json::value again = decide(server, "p1", "once");
  EXPECT_EQ(again.at("error").at("message"), json::value("permission request `p1` is decided already"));
  EXPECT_EQ(hook.get().out,
            R"({"hookSpecificOutput":{"hookEventName":"PermissionRequest","decision":{"behavior":"deny","message":"The human denied this in zenip."}}})"
            "\n");
}

TEST_F(PermissionHook, AWaitOutlivesARestartOfTheServerUnderTheSameKey) {
  auto hook = start_hook(server.home(), "permission-request", std::string(bash_fixture));
  // The key is copied into a string of its own because the array it is read from is a temporary
  // that ends with this statement.
  const std::string key(wait_for_requests(server, 1)[0].at("key").as_string());
  server.start();
  // The hook asks again about a second later, under the same key: whether the human
  // decides before or after, the decision reaches it.
  json::array open = wait_for_requests(server, 1);
  // The same id and key after the restart show that the repeated ask joined the stored request and
  // did not file a second one, so deciding `p1` still reaches the waiting hook.
  EXPECT_EQ(open[0].at("id"), json::value("p1"));
  EXPECT_EQ(open[0].at("key"), json::value(key));
  decide(server, "p1", "once");
  EXPECT_EQ(hook.get().out,
            R"({"hookSpecificOutput":{"hookEventName":"PermissionRequest","decision":{"behavior":"allow"}}})"
            "\n");
}

// A bare connection plays the asker here, so that closing it leaves the request with nobody
// watching and no withdrawal sent. The server itself has to notice, and the decision is then
// recorded as made by `withdrawn`.
TEST_F(DroppedAsker, IsWithdrawnAfterTheUnwatchedDelay) {
  // An asker whose connection drops (the agent tool killed its hook) watches no more.
  LineClient asker = LineClient::to(server.home());
  asker.send(json::to_compact(json::object{
      {"id", "9"},
      {"method", "permission.ask"},
      {"params", json::object{{"caller", json::object{{"pane", "w1:p7"}}},
                              {"tool", "Bash"},
                              {"input", json::object{{"command", "ls"}}},
                              {"options", json::array{json::array{"once", "Allow once", "allow"}}}}}}) +
             "\n");
  // The request must be filed before the connection closes; otherwise the close could come first
  // and there might be nothing to withdraw.
  wait_for_requests(server, 1);
  asker.close();
  json::value seen;
  // Each call waits up to 200 ms, so 100 rounds give the withdrawal about 20 seconds. Asking with
  // `since` 0 each time means an event that falls between two calls is still found.
  for (int i = 0; i < 100; ++i) {
    seen = server.call("events.wait", params({{"since", 0}, {"kinds", json::array{"permission_decided"}},
                                              {"timeout_ms", 200}}));
    if (!seen.at("events").as_array().empty()) break;
  }
  // This has to stop the test on failure, since the next line reads the first event.
  ASSERT_FALSE(seen.at("events").as_array().empty());
  EXPECT_EQ(seen.at("events").as_array()[0].at("request").at("decision").at("by"), json::value("withdrawn"));
}

// Moving the server's clock by a day ends the wait without a real delay. An expired request comes
// out as a denial with a null `option`, in the flat form of `permission-ask` and not the nested
// one `permission-request` prints.
TEST_F(PermissionHook, ADayLaterTheRequestExpiresAndTheAgentHearsSo) {
  auto hook = start_hook(server.home(), "permission-ask",
                         R"({"tool":"bash","input":{"command":"ls"},"key":"opencode-7",
                             "options":[{"id":"once","label":"Allow once","behavior":"allow"}]})");
  wait_for_requests(server, 1);
  server.call("clock.advance", params({{"by", "1d"}}));
  HookRun run = hook.get();
  EXPECT_EQ(run.out, R"({"option":null,"behavior":"deny","message":"The human has not decided in zenip yet. )"
                     R"(Ask again later, or go on without it."})"
                     "\n");
}

TEST_F(PermissionHook, CtrlCWithdrawsTheRequestAndPrintsNothing) {
  process::Command command;
  command.argv = {ZENIP_BINARY, "hook", "permission-request"};
  command.env = {{"ZENIP_HOME", server.home().string()}, {"HERDR_ENV", "1"}, {"HERDR_PANE_ID", "w1:p7"}};
  command.stdin_mode = process::Stdin::text;
  command.stdin_text = std::string(bash_fixture);
  // The lambda refers to `command`, which is declared earlier and so outlives the future; a future
  // from `std::async` waits for its task when it is destroyed.
  auto done = std::async(std::launch::async, [&] { return process::run(command); });
  // The request must be listed before its key is read below. The digits before the key's first `-`
  // are the hook's process id: a key such as `4711-x` would send the interrupt to process 4711.
  wait_for_requests(server, 1);
  // The hook runs in its own process group, as the runner starts it: find it by its request's key.
  std::string key(server.call("permission.list", params({{"session", "work"}})).at("permissions").as_array()[0]
                      .at("key").as_string());
  ::kill(std::stoi(key.substr(0, key.find('-'))), SIGINT);
  process::Result result = done.get();
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.stdout_text, "");
  EXPECT_EQ(result.stderr_text, "");
  // Leaving quietly is not enough: the request must also be gone from the list, or the human would
  // be asked about something no hook waits for.
  EXPECT_TRUE(server.call("permission.list", params({{"session", "work"}})).at("permissions").as_array().empty());
}

// With a wait of 0 the hook prints the same denial as for an expired request. The absent
// `runtime.json` shows that it did not start a server to get there.
TEST(PermissionHookAlone, NoWaitDeniesAtOnceWithoutAServer) {
  TempDir home;
  HookRun run = run_hook(home.path(), "permission-request", bash_fixture, {{"ZENIP_PERMISSION_WAIT", "0"}});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.out,
            R"({"hookSpecificOutput":{"hookEventName":"PermissionRequest","decision":{"behavior":"deny","message":"The human has not decided in zenip yet. Ask again later, or go on without it."}}})"
            "\n");
  EXPECT_FALSE(std::filesystem::exists(home.path() / "runtime.json"));
}

// The server runs, but no agent was added to it, so the pane belongs to no session. The hook then
// prints neither an allowance nor a denial and still exits with 0.
TEST(PermissionHookAlone, AnAgentOutsideEverySessionGetsNoAnswer) {
  ConversationServer server;
  HookRun run = run_hook(server.home(), "permission-request", bash_fixture);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "");
}

}  // namespace
}  // namespace zenip::testing
