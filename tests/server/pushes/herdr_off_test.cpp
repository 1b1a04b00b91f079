// An agent attaches while the herdr integration is off (the default): the attach holds
// and says how to turn herdr on, the human's messages wait and their threads say why,
// and once `zenip integration enable herdr` has run they reach the pane in one push, in
// their order, once, without the human sending again.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>

#include "core/process.hpp"
#include "support/conversation_server.hpp"
#include "support/eventually.hpp"

namespace zenip::testing {
namespace {

namespace stdfs = std::filesystem;
using namespace std::chrono_literals;

const std::string herdr_off = "herdr is off: `zenip integration enable herdr`";

class HerdrOff : public ::testing::Test {
 protected:
  void SetUp() override {
    stdfs::create_directories(scratch_ / "scenario");
    std::ofstream(scratch_ / "scenario" / "w1:p1.status") << "idle";
    std::ofstream(server_.home() / "config.toml")
        << "[herdr]\nenabled = false\npath = \"" << ZENIP_FAKES_DIR << "/herdr-pane/herdr\"\n";
  }

  // The real command line on the server's home, as an agent in herdr pane w1:p1 runs it.
  process::Result zenip(std::vector<std::string> args) const {
    process::Command command;
    command.argv = {ZENIP_BINARY};
    command.argv.insert(command.argv.end(), args.begin(), args.end());
    command.env["ZENIP_HOME"] = server_.home().string();
    command.env["HOME"] = (scratch_ / "user").string();
    command.env["ZENIP_LOG"] = std::nullopt;
    command.env["HERDR_ENV"] = "1";
    command.env["HERDR_PANE_ID"] = "w1:p1";
    command.env["CLAUDECODE"] = "1";
    command.cwd = server_.book();
    command.timeout = 60s;
    return process::run(command);
  }

  void human_writes(const std::string& body) {
    server_.call("comment.add", json::object{{"document", "d1"}, {"body", body}, {"author", "user"}});
  }

  std::vector<std::string> prompts() const {
    std::vector<std::string> texts;
    std::ifstream in(scratch_ / "herdr.log");
    for (std::string line; std::getline(in, line);) {
      const json::value call = json::parse(line);
      const auto& args = call.as_array();
      if (args.size() == 4 && args[1] == "prompt") texts.emplace_back(args[3].as_string());
    }
    return texts;
  }
  std::string prompt(std::size_t n) const {
    std::vector<std::string> texts;
    if (eventually([&] { return (texts = prompts()).size() >= n; })) return texts[n - 1];
    ADD_FAILURE() << "no prompt " << n;
    return "";
  }

  // The text the page shows for the thread's status, when it has one.
  std::string status_text(const std::string& thread) {
    const json::value document = server_.call("document.get", json::object{{"target", "d1"}});
    const auto* statuses = document.as_object().if_contains("statuses");
    if (statuses == nullptr || !statuses->as_object().contains(thread)) return "";
    return std::string(statuses->at(thread).at("text").as_string());
  }

  TempDir scratch_;
  ScopedEnv scenario_env_{"HERDR_SCENARIO", (scratch_ / "scenario").string()};
  ScopedEnv log_env_{"HERDR_LOG", (scratch_ / "herdr.log").string()};
  ConversationServer server_{"conversations/book"};
};

TEST_F(HerdrOff, TheAttachSaysSoAndThePushesWaitUntilHerdrIsOn) {
  const process::Result attached = zenip({"attach", "--session", "work"});
  ASSERT_EQ(attached.exit_code, 0) << attached.stderr_text;
  const json::value answer = json::parse(attached.stdout_text);
  EXPECT_TRUE(answer.is_object()) << attached.stdout_text;
  EXPECT_NE(attached.stderr_text.find(herdr_off + ". You are attached"), std::string::npos) << attached.stderr_text;
  // Without Claude Code's hooks the human never sees its permission requests and questions.
  EXPECT_NE(attached.stderr_text.find("Claude Code's hooks are not installed: `zenip integration install claude`. "
                                      "They bring your permission requests and questions into the human's pages"),
            std::string::npos)
      << attached.stderr_text;

  human_writes("First, the intro");
  human_writes("Second, the outro");
  EXPECT_TRUE(eventually([&] { return status_text("c1") == herdr_off && status_text("c2") == herdr_off; }))
      << status_text("c1") << " / " << status_text("c2");
  EXPECT_TRUE(prompts().empty());
  const json::value session = server_.call("session.get", json::object{{"target", "work"}});
  EXPECT_NE(json::to_compact(session).find("\"failures\":0"), std::string::npos) << json::to_compact(session);

  const process::Result enabled = zenip({"integration", "enable", "herdr"});
  ASSERT_EQ(enabled.exit_code, 0) << enabled.stdout_text << enabled.stderr_text;

  const std::string sent = prompt(1);
  const auto first = sent.find("First, the intro");
  const auto second = sent.find("Second, the outro");
  ASSERT_NE(first, std::string::npos) << sent;
  ASSERT_NE(second, std::string::npos) << sent;
  EXPECT_LT(first, second) << sent;
  EXPECT_TRUE(eventually([&] { return status_text("c1").starts_with("Sent") || status_text("c1").empty(); }))
      << status_text("c1");

  // Sent once: the next message's push carries only itself.
  human_writes("Third, the footer");
  const std::string next = prompt(2);
  EXPECT_NE(next.find("Third, the footer"), std::string::npos) << next;
  EXPECT_EQ(next.find("First, the intro"), std::string::npos) << next;
  EXPECT_EQ(next.find("Second, the outro"), std::string::npos) << next;
  EXPECT_EQ(prompts().size(), 2u);
}

}  // namespace
}  // namespace zenip::testing
