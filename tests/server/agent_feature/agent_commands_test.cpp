// The real `zenip attach` and `zenip agent ...` against a real server, with the
// stand-in herdr of tests/fakes/herdr-panes named by `herdr.path`; and the agent
// methods over the socket.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "support/conversation_server.hpp"

namespace zenip::testing {
namespace {

namespace stdfs = std::filesystem;

class AgentCommands : public ::testing::Test {
 protected:
  // The server is a member and already runs when this is called, so the files written here must be
  // ones it reads at the time of a request, not at its start.
  void SetUp() override {
    stdfs::create_directories(scenario());
    std::ofstream(server_.home() / "config.toml")
        << "[herdr]\nenabled = true\npath = \"" << ZENIP_FAKES_DIR << "/herdr-panes/herdr\"\n";
    // This is where `agent add` for pane w1:p9 learns that the agent is a `codex`; the tests do
    // not pass a kind.
    std::ofstream(scenario() / "w1:p9.json")
        << R"({"result":{"agent":{"agent":"codex","name":"book","agent_status":"idle"}}})";
    std::ofstream(scenario() / "w1:p7.screen") << "› working on the intro\n";
    // The first comment in `d1` gets the id `c1`, which later tests use as the thread to join, to
    // assign and to forward. Another comment added before it would change that id.
    server_.call("comment.add", params({{"document", "d1"}, {"body", "Please look"}, {"author", "user"}}));
  }
  stdfs::path scenario() const { return scratch_ / "scenario"; }

  // One zenip command run as an agent in herdr pane `pane` (none: outside herdr).
  std::pair<int, std::string> zenip(std::vector<std::string> args, std::optional<std::string> pane = "w1:p7") {
    std::map<std::string, std::string> env{{"HERDR_SCENARIO", scenario().string()},
                                           {"HERDR_LOG", (scratch_ / "herdr.log").string()},
                                           {"ZENIP_NO_BROWSER", "1"}};
    // Both variables are set or neither: without a pane the command has to believe it runs outside
    // herdr.
    if (pane) {
      env["HERDR_ENV"] = "1";
      env["HERDR_PANE_ID"] = *pane;
    }
    ServerProcess command(server_.home(), env, std::move(args));
    // Wait for the end before reading the log, or the output could be cut short.
    int code = command.wait_exit();
    return {code, command.log()};
  }
  // For commands that must succeed. A failure prints the command's output and the test goes on,
  // because gtest's ASSERT macros cannot be used in a function that returns a value.
  std::string out(std::vector<std::string> args, std::optional<std::string> pane = "w1:p7") {
    auto [code, text] = zenip(std::move(args), pane);
    EXPECT_EQ(code, 0) << text;
    return text;
  }
  json::value agents() { return server_.call("agent.list", params({{"session", "work"}})); }

  // The server inherits the stand-in's scenario from this process.
  TempDir scratch_;
  // The order of these members matters. The folder must exist first, and the variable must be set
  // before the server starts and copies its environment. They are destroyed in reverse, so the
  // server has stopped before the variable and the folder go.
  ScopedEnv scenario_env_{"HERDR_SCENARIO", (scratch_ / "scenario").string()};
  ConversationServer server_{"conversations/book"};
};

bool holds(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

// The life of one delegate: joined, refused twice under bad names, removed, and unknown
// afterwards.
TEST_F(AgentCommands, AttachAddAndRemove) {
  EXPECT_TRUE(holds(out({"attach", "--agent", "w1:p7"}), "\"color\": \"#CA8A04\""));
  // No session or parent is named here. Both follow from the pane the command runs in, w1:p7,
  // which was attached as the agent `agent` of session `work`.
  std::string added = out({"agent", "add", "--name", "m3-book", "--pane", "w1:p9", "--thread", "c1", "--model", "gpt-5"});
  EXPECT_TRUE(holds(added, "\"session\": \"work\"")) << added;
  EXPECT_TRUE(holds(added, "\"parent\": \"agent\"")) << added;
  EXPECT_TRUE(holds(added, "\"kind\": \"codex\"")) << added;  // read from herdr
  EXPECT_TRUE(holds(added, "\"model\": \"gpt-5\"")) << added;
  json::value thread = server_.call("comment.list", params({{"document", "d1"}}));
  // Joining with `--thread` also leaves an event in that thread, so people reading it see who came
  // in.
  EXPECT_TRUE(holds(json::to_compact(thread), R"("kind":"joined","agent":"m3-book")")) << thread;

  auto [bad, bad_out] = zenip({"agent", "add", "--name", "M3-Book", "--pane", "w1:p5"});
  EXPECT_NE(bad, 0);
  EXPECT_TRUE(holds(bad_out, "`M3-Book` is no agent name: use lower case letters, digits, `-`, `_` and `.`")) << bad_out;
  // The name is what has to be unique within the session; a different pane does not help.
  auto [again, again_out] = zenip({"agent", "add", "--name", "m3-book", "--pane", "w1:p5"});
  EXPECT_NE(again, 0);
  EXPECT_TRUE(holds(again_out, "an agent named `m3-book` already works on session `work`")) << again_out;

  std::string removed = out({"agent", "remove", "m3-book"});
  EXPECT_TRUE(holds(removed, "\"removed\": \"m3-book\"")) << removed;
  // It has ended, so no active agent of that name is left to show.
  EXPECT_TRUE(holds(removed, "\"collaborator\": null")) << removed;
  // Removing a name nobody has is a failure with a message, not a silent success.
  auto [ghost, ghost_out] = zenip({"agent", "remove", "ghost"});
  EXPECT_NE(ghost, 0);
  EXPECT_TRUE(holds(ghost_out, "no live session has an active agent named `ghost`")) << ghost_out;
  std::string listed = out({"agent", "list"});
  EXPECT_TRUE(holds(listed, "\"collaborators\"")) << listed;
}

// A session has one active lead. When a second pane attaches without a parent, the first is not
// deleted but marked with `left_at` and listed after the new lead.
TEST_F(AgentCommands, AnotherPaneTakesOverTheLead) {
  out({"attach", "--agent", "w1:p7", "--thread", "c1"});
  out({"attach", "--agent", "w1:p8"}, "w1:p8");
  auto list = agents().at("collaborators").as_array();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].at("role"), "lead");
  EXPECT_FALSE(list[0].as_object().contains("left_at"));
  EXPECT_TRUE(list[1].as_object().contains("left_at"));
  // With `--parent` the new agent becomes a delegate and the lead stays. It takes index 1, where
  // the departed lead stood before, so active agents are listed ahead of those that left.
  out({"attach", "--agent", "w1:p9", "--parent", "agent", "--name", "helper"}, "w1:p9");
  EXPECT_EQ(agents().at("collaborators").at(1).at("role"), "delegate");
}

// Hooks name their caller by pane, so that pane has to be attached first for the report to find
// its agent.
TEST_F(AgentCommands, HookReportsOverTheSocket) {
  out({"attach", "--agent", "w1:p7"});
  json::value caller = json::object{{"pane", "w1:p7"}};
  EXPECT_EQ(server_.call("agent.hook", params({{"event", "context"},
                                                {"input", json::parse(R"({"tokens":150000,"limit":200000})")},
                                                {"caller", caller}})),
            json::parse(R"({"handled":true})"));
  // The share left in percent: (200000 - 150000) / 200000 = 25.
  EXPECT_EQ(agents().at("collaborators").at(0).at("context_left"), 25);
  // Event names are compared with case, so `Context` is unknown although `context` works.
  json::object error = server_.error("agent.hook", params({{"event", "Context"}, {"caller", caller}}));
  EXPECT_EQ(error.at("code"), "invalid_params");
  EXPECT_EQ(error.at("message"), "unknown hook `Context`");
  server_.call("agent.hook", params({{"event", "subagent-start"}, {"input", json::parse(R"({"agent_type":"explore"})")},
                                     {"caller", caller}}));
  // The same type started a second time is a second subagent and not a repeat of the first; it
  // gets the next free name, `explore-2`.
  server_.call("agent.hook", params({{"event", "subagent-start"}, {"input", json::parse(R"({"agent_type":"explore"})")},
                                     {"caller", caller}}));
  auto list = agents().at("collaborators").as_array();
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[1].at("name"), "explore");
  EXPECT_EQ(list[2].at("name"), "explore-2");
  // The stop names only the type, while two of that type are running. It ends one of them, not
  // both, and that one leaves the list altogether: 3 become 2.
  server_.call("agent.hook", params({{"event", "subagent-stop"}, {"input", json::parse(R"({"agent_type":"explore"})")},
                                     {"caller", caller}}));
  EXPECT_EQ(agents().at("collaborators").as_array().size(), 2u);
}

TEST_F(AgentCommands, ActivityAndScreen) {
  out({"attach", "--agent", "w1:p7"});
  json::value agent = json::object{{"pane", "w1:p7"}};
  server_.call("session.activity", params({{"document", "d1"}, {"note", "intro"}, {"agent", agent}}));
  json::value replaced =
      server_.call("session.activity", params({{"document", "d1"}, {"note", "summary"}, {"agent", agent}}));
  ASSERT_EQ(replaced.at("activities").as_array().size(), 1u);
  EXPECT_EQ(replaced.at("activities").at(0).at("note"), "summary");
  // The clearing is sent twice on purpose. The second finds nothing to take away and must still
  // answer without an error.
  server_.call("session.activity", params({{"agent", agent}}));
  json::value cleared = server_.call("session.activity", params({{"agent", agent}}));
  // The answer may lack `activities` when nothing changed, so the key is looked up without
  // demanding it; missing and empty both count as cleared.
  const json::value* left = cleared.as_object().if_contains("activities");
  EXPECT_TRUE(left == nullptr || left->as_array().empty()) << cleared;

  EXPECT_EQ(server_.call("agent.screen", params({{"session", "work"}, {"name", "agent"}})),
            json::parse(R"({"screen":"› working on the intro\n"})"));
  // The running server takes up the new file with the next request. The same call then still
  // succeeds, with a null screen and the reason in `error`, since a pane that cannot be read is a
  // normal state.
  std::ofstream(server_.home() / "config.toml") << "[herdr]\nenabled = false\n";
  EXPECT_EQ(server_.call("agent.screen", params({{"session", "work"}, {"name", "agent"}})),
            json::parse(R"({"screen":null,"error":"herdr could not read the pane"})"));
  // An agent without a pane, by contrast, is an error of the call itself.
  json::object none = server_.error("agent.screen", params({{"session", "work"}, {"name", "ghost"}}));
  EXPECT_EQ(none.at("code"), "not_found");
  EXPECT_EQ(none.at("message"), "ghost has no pane");
}

// The answers of assigning and passing a message on, key for key: the pages and the
// command line read them as written.
TEST_F(AgentCommands, AssignAndForwardAnswerTheirKeysInOrder) {
  out({"attach", "--agent", "w1:p7"});
  out({"agent", "add", "--name", "m3-book", "--pane", "w1:p9"});
  // Compared as compact text, because comparing parsed objects would not notice a changed order of
  // keys.
  EXPECT_EQ(json::to_compact(server_.call("agent.assign", params({{"session", "work"}, {"name", "m3-book"}, {"thread", "c1"}}))),
            R"({"name":"m3-book","thread":"c1"})");
  EXPECT_EQ(json::to_compact(server_.call("agent.forward", params({{"comment", "c1"}, {"to", "m3-book"}}))),
            R"({"forwarded":"c1","to":"m3-book","for_subagent":null,"delivered":true,"held":false,"error":null})");
  // What was typed into the pane of `m3-book`. It can be read at once, since the answer above
  // already said `delivered`.
  std::ifstream prompts(scenario() / "w1:p9.prompts");
  std::string typed((std::istreambuf_iterator<char>(prompts)), std::istreambuf_iterator<char>());
  EXPECT_TRUE(holds(typed, "passed on to you by agent: Please look")) << typed;
}

// A caller that is no agent of a live session, in every way it can say so: empty
// texts and no threads, never nulls.
TEST_F(AgentCommands, UnansweredForNoAgentIsTheEmptyAnswer) {
  const json::value empty = json::parse(R"({"session":"","name":"","threads":[]})");
  // The first caller gives nothing to go by; the second gives a pane and a session id that belong
  // to nobody. Both get an answer and not an error, so a hook can ask without first knowing
  // whether it runs in an agent.
  for (const char* request : {R"({"caller":{}})", R"({"caller":{"pane":"w9:p9"},"session_id":"none"})"}) {
    EXPECT_EQ(server_.call("agent.unanswered", json::parse(request)), empty) << request;
  }
}

TEST_F(AgentCommands, DetachFromAProcessThatIsNoAgentKeepsTheLead) {
  out({"attach", "--agent", "w1:p7"});
  // Outside any pane and without --name: a failure that says what it needs.
  auto [code, refused] = zenip({"detach"}, std::nullopt);
  EXPECT_EQ(code, 1) << refused;
  EXPECT_TRUE(holds(refused, "run `zenip detach` inside the agent's pane, or name the agent with --name")) << refused;
  // The refused call must have changed nothing: still one agent, and no `left_at` on it.
  const std::string listed = json::to_compact(agents());
  EXPECT_EQ(agents().at("collaborators").as_array().size(), 1u) << listed;
  EXPECT_FALSE(holds(listed, "\"left_at\"")) << listed;
  // From inside its own pane the same command needs no name, and the answer shows the lead as
  // having left.
  std::string own = out({"detach"}, "w1:p7");
  EXPECT_TRUE(holds(own, "\"left_at\"")) << own;
}

}  // namespace
}  // namespace zenip::testing
