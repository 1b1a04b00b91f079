// A wait that names a broadcast-only kind (settings_changed, listeners_changed,
// agent_status) is answered by the next such event, although that event carries the
// cursor the wait started from: through `events.wait` and through `zenip wait --kind`,
// against a real server whose agent pane the stand-in herdr of tests/fakes/herdr-pane
// reports on.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <future>
#include <string>

#include "support/conversation_server.hpp"
#include "support/eventually.hpp"

namespace zenip::testing {
namespace {

namespace stdfs = std::filesystem;
using namespace std::chrono_literals;

class TransientWaits : public ::testing::Test {
 protected:
  void SetUp() override {
    stdfs::create_directories(scenario());
    std::ofstream(server_.home() / "config.toml")
        << "[herdr]\nenabled = true\npath = \"" << ZENIP_FAKES_DIR << "/herdr-pane/herdr\"\n";
    pane_status("idle");
    server_.call("session.attach", json::object{{"target", "work"}, {"agent", "w1:p1"},
                                                {"agent_info", json::object{{"pane", "w1:p1"}, {"kind", "codex"}}}});
  }
  stdfs::path scenario() const { return scratch_ / "scenario"; }
  void pane_status(const std::string& status) { std::ofstream(scenario() / "w1:p1.status") << status; }

  // The answer of one wait, as text: `events.wait` on a connection of its own, or
  // `zenip wait` run as an agent would.
  std::future<std::string> wait_by_method(const std::string& kind) {
    return std::async(std::launch::async, [this, kind] {
      auto client = LineClient::to(server_.home());
      json::value answer = client.call(
          "events.wait", json::object{{"kinds", json::array{json::value(kind)}}, {"timeout_ms", 15000}}, 30s);
      return json::to_compact(answer);
    });
  }
  std::future<std::string> wait_by_command(std::vector<std::string> args) {
    return std::async(std::launch::async, [this, args] {
      ServerProcess command(server_.home(), {{"HERDR_SCENARIO", scenario().string()}}, args);
      const int code = command.wait_exit();
      return std::to_string(code) + "\n" + command.log();
    });
  }

  TempDir scratch_;
  ScopedEnv scenario_env_{"HERDR_SCENARIO", (scratch_ / "scenario").string()};
  ScopedEnv log_env_{"HERDR_LOG", (scratch_ / "herdr.log").string()};
  ConversationServer server_{"conversations/book"};
};

TEST_F(TransientWaits, AWaitNamingABroadcastKindGetsTheNextOne) {
  bool dark = false;
  bool working = false;
  struct Case {
    std::string kind;
    std::function<std::future<std::string>()> wait;
    std::function<void()> cause;  // done again until the wait answers: the wait may not listen yet
    std::string answered;         // what the answer holds
  };
  const std::vector<Case> cases{
      {"settings_changed", [&] { return wait_by_method("settings_changed"); },
       [&] {
         dark = !dark;
         server_.call("config.set", json::object{{"key", "appearance.theme"}, {"value", dark ? "dark" : "light"}});
       },
       R"("kind":"settings_changed")"},
      {"listeners_changed",
       [&] {
         return wait_by_command({"wait", "--kind", "listeners_changed", "--no-announce", "--timeout", "15000"});
       },
       [&] {
         auto other = LineClient::to(server_.home());
         other.call("events.wait", json::object{{"timeout_ms", 0}, {"announce", true}});
       },
       R"("kind": "listeners_changed")"},
      // The notifier's tick records the pane's new status and broadcasts it.
      {"agent_status", [&] { return wait_by_command({"wait", "--kind", "agent_status", "--timeout", "15000"}); },
       [&] {
         working = !working;
         pane_status(working ? "working" : "idle");
       },
       R"("kind": "agent_status")"},
  };
  for (const auto& c : cases) {
    std::future<std::string> answer = c.wait();
    // Caused again on each asking: the wait may not listen yet when it is first caused.
    const bool answered = eventually([&] {
      c.cause();
      return answer.wait_for(0ms) == std::future_status::ready;
    });
    ASSERT_TRUE(answered) << c.kind;
    const std::string text = answer.get();
    EXPECT_NE(text.find(c.answered), std::string::npos) << c.kind << "\n" << text;
    EXPECT_EQ(text.find("\"timed_out\":true"), std::string::npos) << c.kind << "\n" << text;
    EXPECT_EQ(text.find("\"timed_out\": true"), std::string::npos) << c.kind << "\n" << text;
    if (c.kind != "settings_changed") {
      EXPECT_TRUE(text.starts_with("0\n")) << c.kind << "\n" << text;  // the command's exit code
    }
  }
}

// A wait that itself joins the listeners (the command's default) hears of the others'
// comings, not of its own: its own announcement would answer it at once, with the
// count its own join made.
TEST_F(TransientWaits, AListenerWaitIsNotAnsweredByItsOwnJoin) {
  std::future<std::string> answer = wait_by_command({"wait", "--kind", "listeners_changed", "--timeout", "15000"});
  const bool answered = eventually([&] {
    if (answer.wait_for(0ms) == std::future_status::ready) return true;
    auto other = LineClient::to(server_.home());
    other.call("events.wait", json::object{{"timeout_ms", 0}, {"announce", true}});
    return answer.wait_for(0ms) == std::future_status::ready;
  });
  ASSERT_TRUE(answered);
  const std::string text = answer.get();
  EXPECT_TRUE(text.starts_with("0\n")) << text;
  // The other's join, counted beside the wait itself.
  EXPECT_NE(text.find(R"("count": 2)"), std::string::npos) << text;
}

}  // namespace
}  // namespace zenip::testing
