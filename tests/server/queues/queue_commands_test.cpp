// The real `zenip queue` commands of two agents against a real server: taking turns,
// the logged `queue_first` that `zenip wait` returns, and the refusals.
#include <gtest/gtest.h>

#include <string>

#include "support/conversation_server.hpp"

namespace zenip::testing {
namespace {

// Runs the client as a separate process for each step, against a server that lives for one test,
// since gtest builds the fixture anew each time. `SetUp` attaches a before b, because b names a as
// its parent. A command goes through `zenip`, which returns exit code and text as they are, or
// through `out`, which also expects success and parses the text; a refusal therefore needs
// `zenip`. Steps sent with `server_.call` skip the client.
class QueueCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    attach("w1:p1", "a", std::nullopt);
    attach("w1:p2", "b", "a");
  }
  void attach(const std::string& pane, const std::string& name, std::optional<std::string> parent) {
    json::object params{{"target", "work"}, {"agent", pane}, {"name", name}, {"agent_info", json::object{{"pane", pane}}}};
    if (parent) params["parent"] = *parent;
    server_.call("session.attach", params);
  }
  // `zenip <args>` as the agent in that herdr pane: exit code and output.
  std::pair<int, std::string> zenip(const std::string& pane, std::vector<std::string> args) {
    // The arguments never say who is calling. The pane id in the environment does, so it has to be
    // one that `attach` registered: w1:p2 makes the command b's.
    ServerProcess command(server_.home(),
                          {{"HERDR_ENV", "1"}, {"HERDR_PANE_ID", pane}, {"CLAUDE_CODE_SESSION_ID", ""}},
                          std::move(args));
    int code = command.wait_exit();
    return {code, command.log()};
  }
  json::value out(const std::string& pane, std::vector<std::string> args) {
    auto [code, text] = zenip(pane, std::move(args));
    // An ASSERT cannot stand in a function that returns a value, so after a failed command the
    // parse still runs on its text.
    EXPECT_EQ(code, 0) << text;
    return json::parse(text);
  }

  ConversationServer server_{"conversations/book"};
};

TEST_F(QueueCommands, TwoAgentsTakeTurns) {
  auto joined = out("w1:p1", {"queue", "join", "merge"});
  EXPECT_EQ(joined.at("session"), "work");
  out("w1:p2", {"queue", "join", "merge", "--thread", "c7"});
  // Taken after both joins and before a is done: a's own first turn lies behind this cursor and
  // b's turn ahead of it. The wait starts after the event and still finds it.
  const auto cursor = server_.call("status", nullptr).at("cursor");

  auto done = out("w1:p1", {"queue", "done", "merge"});
  EXPECT_EQ(done.at("queue").at("entries").as_array().size(), 1u);
  // b waits for its turn and finds it logged.
  auto waited = out("w1:p2", {"wait", "--kind", "queue_first", "--since", json::to_compact(cursor), "--timeout", "5000"});
  const auto& events = waited.at("events").as_array();
  ASSERT_EQ(events.size(), 1u) << json::to_compact(waited);
  EXPECT_EQ(events[0].at("to"), "b");
  EXPECT_EQ(events[0].at("after"), "a done");
  EXPECT_EQ(events[0].at("thread"), "c7");

  // With a gone, b is first and last at once, so there is nobody to swap with.
  auto [code, text] = zenip("w1:p2", {"queue", "back", "merge"});
  EXPECT_NE(code, 0);
  EXPECT_NE(text.find("b is last in queue `merge`; nobody can go before you"), std::string::npos) << text;

  auto last = out("w1:p2", {"queue", "done", "merge"});
  EXPECT_EQ(json::to_compact(last.at("queue")), R"({"name":"merge","entries":[]})");
  EXPECT_TRUE(out("w1:p2", {"queue", "show"}).at("queues").as_array().empty());
}

TEST_F(QueueCommands, AnUnknownActionIsRefusedBeforeTheQueue) {
  server_.call("queue.move", params({{"name", "merge"}, {"action", "join"}, {"caller", json::object{{"pane", "w1:p1"}}}}));
  for (const char* action : {"Join", "left", ""}) {
    auto error = server_.error("queue.move", params({{"name", "merge"}, {"action", action},
                                                      {"caller", json::object{{"pane", "w1:p1"}}}}));
    EXPECT_EQ(error.at("code"), "invalid_params");
    EXPECT_EQ(error.at("message"), json::value(std::string("unknown queue action `") + action + "`"));
  }
  auto shown = server_.call("queue.show", params({{"session", "work"}}));
  EXPECT_EQ(shown.at("queues").as_array()[0].at("entries").as_array().size(), 1u);
  // Reading the parameters comes first.
  struct Case {
    json::value params;
    std::string message;
  };
  // The first two cases show the order of the checks: with both fields absent, `name` is the one
  // reported. A null `caller` is a type error and does not count as left out.
  const std::vector<Case> cases{
      {json::object{}, "missing field `name`"},
      {json::object{{"name", "merge"}}, "missing field `action`"},
      {json::array{"merge"}, "invalid length 1, expected struct MoveParams with 6 elements"},
      {json::object{{"name", "merge"}, {"action", "join"}, {"caller", nullptr}},
       "invalid type: null, expected struct AgentIdentity"},
  };
  for (const auto& c : cases) {
    auto error = server_.error("queue.move", c.params);
    EXPECT_EQ(error.at("code"), "invalid_params");
    EXPECT_EQ(error.at("message"), json::value(c.message)) << json::to_compact(c.params);
  }
  auto not_found = server_.error("queue.show", params({{"session", "nowhere"}}));
  EXPECT_EQ(not_found.at("code"), "not_found");
}

}  // namespace
}  // namespace zenip::testing
