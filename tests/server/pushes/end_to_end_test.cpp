// The human's messages reach an attached agent's herdr pane through a real server: the
// stand-in herdr of tests/fakes/herdr-pane records each prompt, the stand-in agent of
// tests/fakes/agent-pane answers with the real `zenip comment reply`.
#include <gtest/gtest.h>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <fstream>
#include <map>
#include <string>

#include "support/conversation_server.hpp"
#include "support/eventually.hpp"

namespace zenip::testing {
namespace {

namespace stdfs = std::filesystem;

class PushesEndToEnd : public ::testing::Test {
 protected:
  PushesEndToEnd() = default;
  explicit PushesEndToEnd(std::map<std::string, std::string> env) : server_("conversations/book", std::move(env)) {}
  void SetUp() override {
    stdfs::create_directories(scenario());
    std::ofstream(server_.home() / "config.toml")
        << "[herdr]\nenabled = true\npath = \"" << ZENIP_FAKES_DIR << "/herdr-pane/herdr\"\n";
    std::ofstream(scenario() / "w1:p1.status") << "idle";
    server_.call("session.attach", json::object{{"target", "work"}, {"agent", "w1:p1"},
                                                {"agent_info", json::object{{"pane", "w1:p1"}, {"kind", "codex"}}}});
  }
  stdfs::path scenario() const { return scratch_ / "scenario"; }

  std::vector<std::string> prompts() {
    std::vector<std::string> texts;
    std::ifstream in(scratch_ / "herdr.log");
    for (std::string line; std::getline(in, line);) {
      json::value call = json::parse(line);
      const auto& args = call.as_array();
      if (args.size() == 4 && args[1] == "prompt") {
        EXPECT_EQ(args[2], "w1:p1");
        texts.emplace_back(args[3].as_string());
      }
    }
    return texts;
  }
  // Waits for the n-th prompt.
  std::string prompt(std::size_t n) {
    std::vector<std::string> texts;
    if (eventually([&] { return (texts = prompts()).size() >= n; })) return texts[n - 1];
    ADD_FAILURE() << "no prompt " << n;
    return "";
  }

  TempDir scratch_;
  ScopedEnv scenario_env_{"HERDR_SCENARIO", (scratch_ / "scenario").string()};
  ScopedEnv log_env_{"HERDR_LOG", (scratch_ / "herdr.log").string()};
  ConversationServer server_{"conversations/book"};
};

TEST_F(PushesEndToEnd, TheHumansMessageReachesThePaneAndTheAgentAnswers) {
  server_.call("comment.add", json::object{{"document", "d1"}, {"body", "Please look at the intro"}, {"author", "user"}});
  const std::string first = prompt(1);
  EXPECT_TRUE(first.starts_with("zenip \u00B7 work \u00B7 c1 conversation without a title, context: the whole book: "
                                "Please look at the intro"))
      << first;
  EXPECT_NE(first.find("You are attached, so do not run `zenip wait`."), std::string::npos) << first;
  EXPECT_NE(first.find(" Cursor "), std::string::npos) << first;
  EXPECT_TRUE(first.ends_with(".")) << first;

  // The stand-in agent reads its pane and answers in the thread.
  ServerProcess agent(server_.home(), {{"HERDR_ENV", "1"}, {"HERDR_PANE_ID", "w1:p1"}},
                      {scenario().string() + "/w1:p1.pane", ZENIP_BINARY, "c1", "Looked at it, the intro is fixed"},
                      std::string(ZENIP_FAKES_DIR) + "/agent-pane/agent-pane");
  ASSERT_EQ(agent.wait_exit(), 0) << agent.log();
  json::value threads = server_.call("comment.list", json::object{{"document", "d1"}});
  const auto& replies = threads.at(0).at("replies").as_array();
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0].at("author"), "agent");
  EXPECT_EQ(replies[0].at("body"), "Looked at it, the intro is fixed");

  // The human's reply is urgent and comes in the short form, at once: a new thread
  // started right after it is not gathered into its push, as it would be within the
  // window that a burst of ordinary messages waits for.
  server_.call("comment.reply", json::object{{"comment", "c1"}, {"body", "Thanks, and the outro?"}, {"author", "user"}});
  server_.call("comment.add", json::object{{"document", "d1"}, {"body", "And the footer"}, {"author", "user"}});
  EXPECT_EQ(prompt(2), "zenip \u00B7 work \u00B7 c1 reply in conversation without a title: Thanks, and the outro?\n"
                       "  It has no title yet. Once you answered, name it: zenip comment title c1 \"a few words\"");
  const std::string third = prompt(3);
  EXPECT_NE(third.find("And the footer"), std::string::npos) << third;
  EXPECT_EQ(third.find("Thanks, and the outro?"), std::string::npos) << third;
  EXPECT_EQ(prompts().size(), 3u);
}

// With "Send at once" off nothing the human writes goes until Send; the hand back then
// carries the held messages, a new conversation and a reply, in one prompt.
TEST_F(PushesEndToEnd, HeldMessagesGoWithTheHandBack) {
  server_.call("session.auto_send", json::object{{"target", "work"}, {"on", false}});
  server_.call("comment.add", json::object{{"document", "d1"}, {"body", "Please look at the intro"}, {"author", "user"}});
  server_.call("comment.reply", json::object{{"comment", "c1"}, {"body", "And shorten it"}, {"author", "user"}});
  server_.call("review.submit", json::object{{"session", "work"}});
  const std::string handed = prompt(1);
  const auto intro = handed.find("c1 conversation without a title, context: the whole book: Please look at the intro");
  const auto reply = handed.find("c1 reply in conversation without a title: And shorten it");
  const auto back = handed.find("handed back with 1 open comments");
  EXPECT_NE(intro, std::string::npos) << handed;
  EXPECT_NE(reply, std::string::npos) << handed;
  EXPECT_NE(back, std::string::npos) << handed;
  EXPECT_TRUE(intro < reply && reply < back) << handed;

  // Sent once: the next hand back has nothing of them.
  server_.call("review.submit", json::object{{"session", "work"}});
  const std::string again = prompt(2);
  EXPECT_EQ(again.find("Please look at the intro"), std::string::npos) << again;
  EXPECT_EQ(prompts().size(), 2u);
}

// What never starts a push: a pending first message, and an agent's message that
// addresses nobody; an agent's message addressed to the attached agent does. Each is
// followed by a message of the human's, whose push shows what went before it.
TEST_F(PushesEndToEnd, OnlyMessagesForTheAgentArePushed) {
  // Another agent of the session, not attached: it writes, it takes no pushes.
  const json::value other = json::object{{"pane", "w1:p2"}, {"kind", "claude"}};
  struct Case {
    std::string name;
    json::object message;
    bool pushed;
  };
  const std::vector<Case> cases = {
      {"pending", {{"document", "d1"}, {"body", "a pending draft"}, {"author", "user"}, {"pending", true}}, false},
      {"addressing nobody", {{"document", "d1"}, {"body", "a note of the other agent"}, {"agent", other}}, false},
      {"addressed", {{"document", "d1"}, {"body", "a question for codex"}, {"agent", other}, {"to", json::array{"codex"}}},
       true},
  };
  // Every prompt so far, to any pane, as "<pane>: <text>" lines.
  auto all_prompts = [&] {
    std::string all;
    std::ifstream in(scratch_ / "herdr.log");
    for (std::string line; std::getline(in, line);) {
      json::value call = json::parse(line);
      const auto& args = call.as_array();
      if (args.size() == 4 && args[1] == "prompt") {
        all += std::string(args[2].as_string()) + ": " + std::string(args[3].as_string()) + "\n";
      }
    }
    return all;
  };
  std::size_t marker = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server_.call("comment.add", c.message);
    const std::string marker_text = "marker " + std::to_string(++marker);
    server_.call("comment.add", json::object{{"document", "d1"}, {"body", json::value(marker_text)}, {"author", "user"}});
    std::string all;
    ASSERT_TRUE(eventually([&] { return (all = all_prompts()).find(marker_text) != std::string::npos; })) << all;
    const std::string body(c.message.at("body").as_string());
    EXPECT_EQ(all.find(body) != std::string::npos, c.pushed) << all;
  }
}

// `zenip wait --since 0 --kind condition_met`, as an agent outside herdr runs it: its
// printed answer.
std::string met_conditions(const stdfs::path& home) {
  ServerProcess wait(home, {{"CLAUDE_CODE_SESSION_ID", ""}},
                     {"wait", "--since", "0", "--kind", "condition_met", "--timeout", "0"});
  EXPECT_EQ(wait.wait_exit(), 0) << wait.log();
  return wait.log();
}

// A wait set in its own thread comes true when the human writes there, and reaches the
// agent by push and by `zenip wait`.
TEST_F(PushesEndToEnd, AWaitInItsOwnThreadComesTrueWhenTheHumanWritesThere) {
  server_.call("comment.add", json::object{{"document", "d1"}, {"body", "Deploy?"}, {"author", "user"}});
  prompt(1);
  ServerProcess reply(server_.home(), {{"HERDR_ENV", "1"}, {"HERDR_PANE_ID", "w1:p1"}},
                      {"comment", "reply", "c1", "Ready; tell me here", "--until", "reply c1", "--until", "time 2m"});
  ASSERT_EQ(reply.wait_exit(), 0) << reply.log();
  server_.call("clock.advance", json::object{{"by", "1s"}});  // the fixed clock: the answer comes after the wait
  server_.call("comment.reply", json::object{{"comment", "c1"}, {"body", "Go ahead"}, {"author", "user"}});
  std::string told;
  ASSERT_TRUE(eventually([&] {
    for (const auto& text : prompts()) {
      if (text.find("what you wait for happened") != std::string::npos) told = text;
    }
    return !told.empty();
  })) << fmt::format("{}", fmt::join(prompts(), "\n---\n"));
  EXPECT_NE(told.find("c1: what you wait for happened at "), std::string::npos) << told;
  EXPECT_NE(told.find(": the human wrote in c1 (r2). Go on with the work of c1."), std::string::npos) << told;
  const std::string waited = met_conditions(server_.home());
  EXPECT_NE(waited.find("\"thread\": \"c1\""), std::string::npos) << waited;
  EXPECT_NE(waited.find("the human wrote in c1 (r2)"), std::string::npos) << waited;
}

// An agent the server cannot name (outside herdr, no session id of its tool) starts a
// thread and waits in it: `zenip wait` still hears that the wait came true.
TEST_F(PushesEndToEnd, AWaitOfAnAgentOutsideHerdrReachesZenipWait) {
  const std::map<std::string, std::string> outside{{"CLAUDE_CODE_SESSION_ID", ""}};
  ServerProcess add(server_.home(), outside, {"comment", "add", "d1", "The build runs"});
  ASSERT_EQ(add.wait_exit(), 0) << add.log();
  ServerProcess reply(server_.home(), outside, {"comment", "reply", "c1", "Back soon", "--until", "time 5s"});
  ASSERT_EQ(reply.wait_exit(), 0) << reply.log();
  server_.call("clock.advance", json::object{{"by", "10s"}});
  std::string waited;
  ASSERT_TRUE(eventually([&] { return (waited = met_conditions(server_.home())).find("\"thread\": \"c1\"") !=
                                      std::string::npos; }))
      << waited;
  EXPECT_NE(waited.find("\"what\": \"it turned "), std::string::npos) << waited;
}

// The held messages are the human's work: a restart of the server before Send keeps
// them, and the hand back after it carries their text.
TEST_F(PushesEndToEnd, HeldMessagesKeepTheirTextThroughARestart) {
  server_.call("session.auto_send", json::object{{"target", "work"}, {"on", false}});
  server_.call("comment.add", json::object{{"document", "d1"}, {"body", "Please look at the intro"}, {"author", "user"}});
  server_.call("review.submit", json::object{{"session", "work"}});
  EXPECT_NE(prompt(1).find("Please look at the intro"), std::string::npos);
  // Held after that Send: these wait through the restart.
  server_.call("comment.reply", json::object{{"comment", "c1"}, {"body", "And shorten it"}, {"author", "user"}});
  server_.call("comment.add", json::object{{"document", "d1"}, {"body", "The footer too"}, {"author", "user"}});
  server_.start();
  server_.call("review.submit", json::object{{"session", "work"}});
  const std::string handed = prompt(2);
  const auto reply = handed.find("c1 reply in conversation without a title: And shorten it");
  const auto footer = handed.find("The footer too");
  const auto back = handed.find("handed back with 2 open comments");
  EXPECT_NE(reply, std::string::npos) << handed;
  EXPECT_NE(footer, std::string::npos) << handed;
  EXPECT_NE(back, std::string::npos) << handed;
  EXPECT_TRUE(reply < footer && footer < back) << handed;
  // What the first Send carried does not go again.
  EXPECT_EQ(handed.find("Please look at the intro"), std::string::npos) << handed;
  EXPECT_EQ(prompts().size(), 2u);
}

// Marks on a picture reach the agent in whole percents, an exact half going to the even
// neighbour: 0.07 and 0.29 are 7.000000000000001 and 28.999999999999996 once multiplied.
TEST_F(PushesEndToEnd, MarksOnAPictureAreWholePercents) {
  const json::array regions{json::object{{"x", 0.07}, {"y", 0.29}, {"w", 0.1}, {"h", 0.125}},
                            json::object{{"x", 0.375}, {"y", 0.125}}, json::object{{"x", 0.625}, {"y", 0.875}}};
  server_.call("comment.add",
               json::object{{"document", "d1"},
                            {"page", "index"},
                            {"body", "Look here"},
                            {"author", "user"},
                            {"anchor", json::object{{"type", "block"}, {"block", "welcome/2"}, {"regions", regions}}}});
  const std::string pushed = prompt(1);
  for (const char* place : {"ref [1]: page index, picture welcome/2, frame at 7% 29%, 10% wide and 12% high\n",
                            "ref [2]: page index, picture welcome/2, point at 38% 12%\n",
                            "ref [3]: page index, picture welcome/2, point at 62% 88%\n"}) {
    EXPECT_NE(pushed.find(place), std::string::npos) << place << " is not in\n" << pushed;
  }
}

// A request nobody waits for is withdrawn on the next tick here, not after the
// shipped 20 seconds.
class UnwatchedRequests : public PushesEndToEnd {
 protected:
  UnwatchedRequests() : PushesEndToEnd({{"ZENIP_PERMISSION_UNWATCHED_MS", "0"}}) {}

  // The attached agent's `config.set github.enabled true`, once its consent request is open.
  LineClient ask_to_turn_on_github() {
    LineClient asker = LineClient::to(server_.home());
    asker.send(json::to_compact(json::object{
                   {"id", "1"},
                   {"method", "config.set"},
                   {"params", json::object{{"key", "github.enabled"},
                                           {"value", true},
                                           {"caller", json::object{{"pane", "w1:p1"}}}}}}) +
               "\n");
    EXPECT_TRUE(eventually([&] {
      return !server_.call("permission.list", json::object{{"session", "work"}}).at("permissions").as_array().empty();
    }));
    return asker;
  }
};

// An agent asks to turn on a setting that sends data away, and its command ends
// before the human answers (Ctrl-C, a time limit): the consent request is withdrawn
// once nobody waits on it, and the human's message held while it was open goes out.
TEST_F(UnwatchedRequests, AConsentRequestWhoseAskerLeftIsWithdrawnAndTheHeldPushGoes) {
  LineClient asker = ask_to_turn_on_github();
  server_.call("comment.add", json::object{{"document", "d1"}, {"body", "Please look at the intro"}, {"author", "user"}});
  ASSERT_TRUE(eventually([&] { return server_.log().find("it waits on a dialog") != std::string::npos; }))
      << server_.log();
  asker.close();

  json::value decided = server_.call(
      "events.wait", json::object{{"since", 0}, {"kinds", json::array{"permission_decided"}}, {"timeout_ms", 15000}});
  ASSERT_FALSE(decided.at("events").as_array().empty()) << "the consent request is still open";
  const json::value& decision = decided.at("events").at(0).at("request").at("decision");
  EXPECT_EQ(decision.at("by"), "withdrawn");
  EXPECT_EQ(decision.at("behavior"), "deny");
  EXPECT_NE(prompt(1).find("Please look at the intro"), std::string::npos);
  EXPECT_EQ(read_text(server_.home() / "config.toml").find("[github]"), std::string::npos);
}

// A command that only closed its sending side still reads: the withdrawn request
// answers it as a denial.
TEST_F(UnwatchedRequests, AnAskerThatOnlyStoppedSendingHearsTheDenial) {
  LineClient asker = ask_to_turn_on_github();
  asker.close_sending();
  EXPECT_EQ(asker.read_line().value_or("no reply"),
            R"({"id":"1","error":{"code":"permission_denied","message":"the human did not allow github.enabled = true"}})");
}

TEST_F(PushesEndToEnd, ProbeAndDeliverOverTheSocket) {
  json::value probe = server_.call("session.probe", json::object{{"target", "work"}});
  EXPECT_EQ(probe.at("reachable"), true);
  EXPECT_EQ(probe.at("agent").at("status"), "idle");
  server_.call("comment.add", json::object{{"document", "d1"}, {"body", "x"}, {"author", "user"}});
  json::object nothing = server_.error("comment.deliver", json::object{{"comment", "c1"}});
  EXPECT_EQ(nothing.at("code"), "invalid_request");
  EXPECT_EQ(nothing.at("message"), "thread `c1` holds no message back");
}

}  // namespace
}  // namespace zenip::testing
