// The real `zenip watch` commands against a real server, whose watch timers check a
// watched block about two seconds after a plain edit on disk; the owner's own reported
// write stays silent; the refusals as the command line prints them.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>

#include "support/conversation_server.hpp"
#include "support/eventually.hpp"

namespace zenip::testing {
namespace {

const char* plan = "# Plan\n\nIntro.\n\n## Steps\n\nFirst step.\n\nSecond step.\n\nThird step.\n";

class WatchCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    std::ofstream(server_.book() / "plan.md") << plan;
    json::object attach{{"target", "work"}, {"agent", "w1:p1"}, {"name", "a"},
                        {"agent_info", json::object{{"pane", "w1:p1"}}}};
    server_.call("session.attach", attach);
  }
  std::pair<int, std::string> zenip(std::vector<std::string> args) {
    ServerProcess command(server_.home(),
                          {{"HERDR_ENV", "1"}, {"HERDR_PANE_ID", "w1:p1"}, {"CLAUDE_CODE_SESSION_ID", ""}},
                          std::move(args));
    int code = command.wait_exit();
    return {code, command.log()};
  }
  void edit(const std::string& from, const std::string& to) {
    std::string text = plan;
    text.replace(text.find(from), from.size(), to);
    std::ofstream(server_.book() / "plan.md", std::ios::trunc) << text;
  }
  // The `watch_fired` events after the cursor, waiting up to `limit_ms` for the first.
  json::array fired_since(const json::value& cursor, int limit_ms) {
    auto answer = server_.call("events.wait", params({{"since", cursor}, {"kinds", json::array{"watch_fired"}},
                                                      {"timeout_ms", limit_ms}}));
    return answer.at("events").as_array();
  }
  // Polls the content the session's first watch records until it is `content` or 30
  // seconds passed; whether it became that.
  bool recorded_content_becomes(std::string_view content) {
    return eventually([&] {
      auto listed = server_.call("watch.list", params({{"session", "work"}, {"all", true}}));
      return listed.at("watches").as_array()[0].at("content").as_string() == content;
    });
  }

  ConversationServer server_{"conversations/book"};
};

TEST_F(WatchCommands, AnEditOfTheWatchedBlockIsToldAboutTwoSecondsLater) {
  auto [code, out] = zenip({"watch", "d1", "--page", "plan", "--block", "steps/2"});
  ASSERT_EQ(code, 0) << out;
  auto added = json::parse(out);
  EXPECT_EQ(added.at("watch").at("id"), "w1");
  EXPECT_EQ(added.at("watch").at("content"), "Second step.");
  EXPECT_TRUE(added.at("hint").is_null());

  // Told after the edit; a loaded machine may tell it later, so the upper bound is only
  // the generous wait. How long a burst waits is the schedule's own test
  // (WatchCheckSchedule, on its own clock): here a change noticed just before the edit,
  // such as the watch's own start, may open the burst the edit joins, so the edit can
  // be told a little under two seconds after it.
  auto cursor = server_.call("status", nullptr).at("cursor");
  edit("Second step.", "Second step, changed.");
  auto fired = fired_since(cursor, 30000);
  ASSERT_EQ(fired.size(), 1u);
  EXPECT_EQ(fired[0].at("to"), "a");
  EXPECT_EQ(fired[0].at("what"), "block steps/2 of page plan");
  EXPECT_EQ(fired[0].at("diff"), "-Second step.\n+Second step, changed.\n");
  EXPECT_FALSE(fired[0].as_object().contains("by"));  // a plain edit on disk: nobody known

  // The owner's own write, reported by its hook, only updates the recorded content: once
  // the check has taken the new content, it has told nobody.
  cursor = server_.call("status", nullptr).at("cursor");
  edit("Second step.", "Second step, by the agent.");
  server_.call("agent.hook", params({{"event", "file-written"},
                                     {"input", json::object{{"tool_input", json::object{{"file_path",
                                                                                          (server_.book() / "plan.md").string()}}}}},
                                     {"caller", json::object{{"pane", "w1:p1"}}}}));
  ASSERT_TRUE(recorded_content_becomes("Second step, by the agent."));
  EXPECT_TRUE(fired_since(cursor, 0).empty());
  auto listed = json::parse(zenip({"watch", "list"}).second);
  EXPECT_EQ(listed.at("watches").as_array()[0].at("content"), "Second step, by the agent.");
}

TEST_F(WatchCommands, Refusals) {
  auto [code, out] = zenip({"watch", "remove", "w99"});
  EXPECT_NE(code, 0);
  EXPECT_NE(out.find("no watch `w99`; `zenip watch list` shows yours"), std::string::npos) << out;
  auto error = server_.error("watch.remove", params({{"id", "w99"}}));
  EXPECT_EQ(error.at("code"), "not_found");
  error = server_.error("watch.add", params({{"document", "d1"}, {"block", "steps/2"}}));
  EXPECT_EQ(error.at("code"), "invalid_request");
  EXPECT_EQ(error.at("message"), "name the page to watch with --page");
  std::tie(code, out) = zenip({"watch", "--page", "plan"});
  EXPECT_NE(code, 0);
  EXPECT_NE(out.find("name the document to watch, `zenip watch d13 --page <page>`"), std::string::npos) << out;
  error = server_.error("watch.list", params({{"all", "true"}}));
  EXPECT_EQ(error.at("code"), "invalid_params");
  EXPECT_EQ(error.at("message"), "invalid type: string \"true\", expected a boolean");
}

}  // namespace
}  // namespace zenip::testing
