// Statuses and check-ins in a running server with the stand-in herdr, its clock fixed
// and moved by clock.advance (wait minutes of a real minute, so that only the moves
// count): the human's
// message is sent, the resting agent turns quiet, gets three check-ins (one `asked`
// per agent per pass, typed into its pane), then the thread says "No answer"; the
// pages hear `statuses_changed` on /api/ws; `comment.check_ins` off stops the checks.
#include <gtest/gtest.h>

#include <fstream>
#include <utility>

#include "support/beast_client.hpp"
#include "support/conversation_server.hpp"
#include "support/eventually.hpp"

namespace zenip::testing {
namespace {

namespace stdfs = std::filesystem;

class CheckIns : public ::testing::Test {
 protected:
  void SetUp() override {
    stdfs::create_directories(scenario());
    std::ofstream(server_.home() / "config.toml")
        << "[herdr]\nenabled = true\npath = \"" << ZENIP_FAKES_DIR << "/herdr-pane/herdr\"\n";
    std::ofstream(scenario() / "w1:p1.status") << "idle";
    server_.call("session.attach", json::object{{"target", "work"}, {"agent", "w1:p1"},
                                                {"agent_info", json::object{{"pane", "w1:p1"}, {"kind", "claude"}}}});
  }
  stdfs::path scenario() const { return scratch_.path() / "scenario"; }

  json::value status_of(std::string_view thread) {
    json::value document = server_.call("document.get", json::object{{"target", "d1"}});
    const auto* statuses = document.as_object().if_contains("statuses");
    if (statuses == nullptr) return nullptr;
    const auto* status = statuses->as_object().if_contains(thread);
    return status ? *status : json::value(nullptr);
  }
  std::string text_of(std::string_view thread) {
    json::value status = status_of(thread);
    return status.is_object() ? std::string(status.at("text").as_string()) : "none";
  }
  // Polls until `done` holds (the notifier ticks every 2 s).
  bool eventually(const std::function<bool()>& done) { return zenip::testing::eventually(done); }
  std::vector<json::value> asked_events() {
    json::value answer =
        server_.call("events.wait", json::object{{"since", 0}, {"timeout_ms", 0}, {"announce", false}});
    std::vector<json::value> found;
    for (const auto& event : answer.at("events").as_array()) {
      if (event.at("kind") == "asked") found.push_back(event);
    }
    return found;
  }
  void advance(std::string_view by) { server_.call("clock.advance", json::object{{"by", by}}); }
  // The stand-in herdr's probes of the pane (`agent get`): all of them, and those
  // since its last prompt.
  std::pair<std::size_t, std::size_t> probes() {
    std::size_t all = 0;
    std::size_t since_prompt = 0;
    std::ifstream in(scratch_.path() / "herdr.log");
    for (std::string line; std::getline(in, line);) {
      const json::value call = json::parse_or_null(line);
      if (!call.is_array() || call.as_array().size() < 2) continue;  // a line still being written
      if (call.at(1) == "prompt") since_prompt = 0;
      if (call.at(1) == "get") ++all, ++since_prompt;
    }
    return {all, since_prompt};
  }
  // The push of the human's message sets the agent to work until herdr next reports
  // it idle: one notifier tick later its rest begins. The notifier probes one tick at
  // a time, so a second probe after the prompt shows that tick is over.
  void let_agent_settle() { EXPECT_TRUE(eventually([&] { return probes().second >= 2; })); }
  // Waits until a whole notifier tick has run after this call: two more probes.
  void let_a_tick_pass() {
    const std::size_t before = probes().first;
    EXPECT_TRUE(eventually([&] { return probes().first >= before + 2; }));
  }

  TempDir scratch_;
  ScopedEnv scenario_env_{"HERDR_SCENARIO", (scratch_.path() / "scenario").string()};
  ScopedEnv log_env_{"HERDR_LOG", (scratch_.path() / "herdr.log").string()};
  ConversationServer server_{"conversations/book",
                             {{"ZENIP_NOW", "2026-12-17T18:00:00Z"}, {"TZ", "UTC"}}};
};

TEST_F(CheckIns, AQuietAgentIsCheckedInThreeTimesThenHasNoAnswer) {
  server_.call("comment.add", json::object{{"document", "d1"}, {"body", "Please look"}, {"author", "user"}});
  server_.call("comment.add", json::object{{"document", "d1"}, {"body", "And here"}, {"author", "user"}});
  ASSERT_TRUE(eventually([&] { return text_of("c1") == "Sent to Claude"; })) << text_of("c1");
  json::value sent = status_of("c1");
  EXPECT_EQ(sent.at("label"), "Sent");
  EXPECT_EQ(sent.at("group"), "working");

  // Three wait minutes of rest: quiet, and the first check-in goes out.
  let_agent_settle();
  advance("3m");
  ASSERT_TRUE(eventually([&] { return asked_events().size() == 1; })) << status_of("c1");
  EXPECT_TRUE(text_of("c1").starts_with("Claude got your message at 18:00 and has not answered")) << text_of("c1");
  json::value first = asked_events()[0];
  EXPECT_EQ(first.at("to"), "claude");
  // Both threads are due in the same pass: one `asked` for the agent, a line each.
  EXPECT_EQ(json::to_compact(first.at("threads")), R"(["c1","c2"])");
  EXPECT_EQ(first.at("lines").as_array().size(), 2u);
  const std::string line(first.at("lines").at(0).as_string());
  EXPECT_TRUE(line.starts_with("- c1: the human wrote in c1 at 18:00 (c1), it reached you")) << line;
  EXPECT_TRUE(line.ends_with("(check-in 1 of 3)")) << line;
  // One check per pass: later ticks send nothing more until the next limit.
  let_a_tick_pass();
  EXPECT_EQ(asked_events().size(), 1u);
  EXPECT_NE(text_of("c1").find(", checked in 18:03"), std::string::npos) << text_of("c1");

  advance("10m");
  ASSERT_TRUE(eventually([&] { return asked_events().size() == 2; }));
  EXPECT_TRUE(std::string(asked_events()[1].at("lines").at(0).as_string()).ends_with("(check-in 2 of 3)"));
  advance("30m");
  ASSERT_TRUE(eventually([&] { return asked_events().size() == 3; }));
  EXPECT_TRUE(std::string(asked_events()[2].at("lines").at(0).as_string()).ends_with("(check-in 3 of 3)"));
  advance("3m");
  ASSERT_TRUE(eventually([&] { return status_of("c1").at("label") == "No answer"; })) << status_of("c1");
  json::value silent = status_of("c1");
  EXPECT_EQ(silent.at("warning"), true);
  EXPECT_EQ(silent.at("group"), "needs");
  EXPECT_EQ(silent.at("text"), "Claude does not answer check-ins, the last at 18:43");
  let_a_tick_pass();
  EXPECT_EQ(asked_events().size(), 3u);
}

TEST_F(CheckIns, NoCheckInsForAThreadSwitchedOff) {
  server_.call("comment.add", json::object{{"document", "d1"}, {"body", "Please look"}, {"author", "user"}});
  ASSERT_TRUE(eventually([&] { return text_of("c1") == "Sent to Claude"; })) << text_of("c1");
  server_.call("comment.check_ins", json::object{{"target", "c1"}, {"on", false}});
  let_agent_settle();
  advance("3m");
  ASSERT_TRUE(eventually([&] { return status_of("c1").at("label") == "Quiet"; }));
  let_a_tick_pass();
  EXPECT_TRUE(asked_events().empty());
  EXPECT_FALSE(status_of("c1").as_object().contains("due"));
}

TEST_F(CheckIns, StatusesChangesReachThePagesAndTheFlagHidesThem) {
  server_.call("comment.add", json::object{{"document", "d1"}, {"body", "Please look"}, {"author", "user"}});
  ASSERT_TRUE(eventually([&] { return text_of("c1") == "Sent to Claude"; })) << text_of("c1");
  let_agent_settle();
  json::value info = json::parse(read_text(server_.home() / "runtime.json"));
  const auto port = static_cast<std::uint16_t>(info.at("port").to_number<std::uint64_t>());
  server::http::testing::PageClient page(port);
  advance("3m");
  bool changed = false;
  for (int i = 0; i < 40 && !changed; ++i) {
    json::value message = json::parse(page.read());
    if (message.as_object().contains("event")) changed = message.at("event").at("kind") == "statuses_changed";
  }
  EXPECT_TRUE(changed);

  std::ofstream(server_.home() / "config.toml", std::ios::app) << "[flags]\nwait_conditions = false\n";
  EXPECT_EQ(status_of("c1"), json::value(nullptr));
}

}  // namespace
}  // namespace zenip::testing
