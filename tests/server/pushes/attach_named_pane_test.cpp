// An agent that names its herdr pane with `--agent` is pushed to even when the command
// runs outside herdr (a script, an agent started by another, a shell that does not
// pass HERDR_ENV on): the real command line attaches, the stand-in herdr of
// tests/fakes/herdr-pane takes the human's message into that pane, and the thread says
// "Sent". An id of the agent's own, with no pane in it, still attaches without pushes.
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

class AttachNamedPane : public ::testing::Test {
 protected:
  void SetUp() override {
    stdfs::create_directories(scratch_ / "scenario");
    std::ofstream(scratch_ / "scenario" / "w1:p7.status") << "idle";
    std::ofstream(server_.home() / "config.toml")
        << "[herdr]\nenabled = true\npath = \"" << ZENIP_FAKES_DIR << "/herdr-pane/herdr\"\n";
  }

  // The real command line on the server's home, outside any herdr pane.
  process::Result zenip(std::vector<std::string> args) const {
    process::Command command;
    command.argv = {ZENIP_BINARY};
    command.argv.insert(command.argv.end(), args.begin(), args.end());
    command.env["ZENIP_HOME"] = server_.home().string();
    command.env["HOME"] = (scratch_ / "user").string();
    command.env["ZENIP_LOG"] = std::nullopt;
    command.env["HERDR_ENV"] = std::nullopt;
    command.env["HERDR_PANE_ID"] = std::nullopt;
    command.env["CLAUDE_CODE_SESSION_ID"] = "tool-1";
    command.cwd = server_.book();
    command.timeout = 60s;
    return process::run(command);
  }

  // The texts typed into each pane, in order, as "<pane> <text>".
  std::vector<std::string> prompts() const {
    std::vector<std::string> texts;
    std::ifstream in(scratch_ / "herdr.log");
    for (std::string line; std::getline(in, line);) {
      const json::value call = json::parse(line);
      const auto& args = call.as_array();
      if (args.size() == 4 && args[1] == "prompt") {
        texts.emplace_back(std::string(args[2].as_string()) + " " + std::string(args[3].as_string()));
      }
    }
    return texts;
  }

  // The label the human's page shows beside the thread ("Sent", "No agent").
  std::string status_label(const std::string& thread) {
    const json::value document = server_.call("document.get", json::object{{"target", "d1"}});
    const auto* statuses = document.as_object().if_contains("statuses");
    if (statuses == nullptr || !statuses->as_object().contains(thread)) return "";
    const auto* label = statuses->at(thread).as_object().if_contains("label");
    return label != nullptr ? std::string(label->as_string()) : "";
  }

  TempDir scratch_;
  ScopedEnv scenario_env_{"HERDR_SCENARIO", (scratch_ / "scenario").string()};
  ScopedEnv log_env_{"HERDR_LOG", (scratch_ / "herdr.log").string()};
  ConversationServer server_{"conversations/book"};
};

TEST_F(AttachNamedPane, APaneGivenOutsideHerdrIsPushedToAndTheMessageShowsSent) {
  const process::Result attached = zenip({"attach", "--session", "work", "--agent", "w1:p7"});
  ASSERT_EQ(attached.exit_code, 0) << attached.stdout_text << attached.stderr_text;
  const json::value answer = json::parse(attached.stdout_text);
  const auto* notifier = answer.as_object().if_contains("notifier");
  ASSERT_NE(notifier, nullptr) << attached.stdout_text;
  EXPECT_EQ(notifier->at("transport"), "herdr");
  EXPECT_EQ(notifier->at("target"), "w1:p7");
  EXPECT_EQ(attached.stderr_text.find("You run outside herdr"), std::string::npos) << attached.stderr_text;

  server_.call("comment.add",
               json::object{{"document", "d1"}, {"body", "Please look at the intro"}, {"author", "user"}});
  std::vector<std::string> typed;
  ASSERT_TRUE(eventually([&] { return !(typed = prompts()).empty(); })) << server_.log();
  EXPECT_TRUE(typed[0].starts_with("w1:p7 zenip \u00B7 work \u00B7 c1 ")) << typed[0];
  EXPECT_NE(typed[0].find("Please look at the intro"), std::string::npos) << typed[0];
  std::string shown;
  EXPECT_TRUE(eventually([&] { return (shown = status_label("c1")) == "Sent"; })) << shown;
}

TEST_F(AttachNamedPane, AnIdOfItsOwnOutsideHerdrStillAttachesWithoutPushes) {
  const process::Result attached = zenip({"attach", "--session", "work", "--agent", "parser-lead"});
  ASSERT_EQ(attached.exit_code, 0) << attached.stdout_text << attached.stderr_text;
  const json::value answer = json::parse(attached.stdout_text);
  EXPECT_FALSE(answer.as_object().contains("notifier")) << attached.stdout_text;
  EXPECT_EQ(answer.at("collaborators").at(0).at("name"), "parser-lead");
  EXPECT_NE(attached.stderr_text.find("You run outside herdr"), std::string::npos) << attached.stderr_text;
  server_.call("comment.add",
               json::object{{"document", "d1"}, {"body", "Please look at the intro"}, {"author", "user"}});
  std::string shown;
  EXPECT_TRUE(eventually([&] { return (shown = status_label("c1")) == "No agent"; })) << shown;
  EXPECT_TRUE(prompts().empty());
}

TEST_F(AttachNamedPane, HelpAndTheManualSayBothForms) {
  const process::Result help = zenip({"attach", "--help"});
  ASSERT_EQ(help.exit_code, 0) << help.stderr_text;
  const std::string& shown = help.stdout_text;
  EXPECT_NE(shown.find("The herdr pane to push to (`w1:p7`), anywhere"), std::string::npos) << shown;
  EXPECT_NE(shown.find("an id of your own (`parser-lead`): no pushes"), std::string::npos) << shown;
  std::ifstream manual(std::filesystem::path(ZENIP_SOURCE_DIR) / "data" / "skill" / "reference" / "sessions.md");
  const std::string text((std::istreambuf_iterator<char>(manual)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("`--agent w1:p7` names another pane"), std::string::npos);
  EXPECT_NE(text.find("`--agent <an id of yours>` (`parser-lead`)"), std::string::npos);
}

}  // namespace
}  // namespace zenip::testing
