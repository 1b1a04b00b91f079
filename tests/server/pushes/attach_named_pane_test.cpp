// Whether an attaching agent is pushed to follows from where it runs and what it names:
// inside a herdr pane (`HERDR_ENV=1`) it is pushed to in that pane, whatever herdr calls
// its panes (`p1` holds no ":"), and is told when herdr is off; outside herdr an agent
// that names its pane with `--agent` (`w1:p7`) is pushed to as well (a script, an agent
// started by another, a shell that does not pass HERDR_ENV on), while an id of the
// agent's own, with no pane in it, attaches without pushes. The real command line
// attaches, the stand-in herdr of tests/fakes/herdr-pane takes the human's message into
// the pane, and the thread says "Sent".
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <map>
#include <string>

#include "core/process.hpp"
#include "support/conversation_server.hpp"
#include "support/eventually.hpp"

namespace zenip::testing {
namespace {

namespace stdfs = std::filesystem;
using namespace std::chrono_literals;

using AttachEnv = std::map<std::string, std::optional<std::string>>;

// Outside any herdr pane, inside Claude Code's session `tool-1`.
const AttachEnv outside_herdr_env{{"HERDR_ENV", std::nullopt}, {"HERDR_PANE_ID", std::nullopt}};

// A server with the stand-in herdr, on or off, whose scenario knows the panes given.
class PaneScene {
 public:
  explicit PaneScene(bool herdr_on = true, const std::vector<std::string>& panes = {"w1:p7"}) {
    stdfs::create_directories(scratch_ / "scenario");
    for (const auto& pane : panes) std::ofstream(scratch_ / "scenario" / (pane + ".status")) << "idle";
    std::ofstream(server_.home() / "config.toml") << "[herdr]\nenabled = " << (herdr_on ? "true" : "false")
                                                  << "\npath = \"" << ZENIP_FAKES_DIR << "/herdr-pane/herdr\"\n";
  }

  // The real command line on the server's home, in the environment given.
  process::Result zenip(std::vector<std::string> args, const AttachEnv& env = outside_herdr_env) const {
    process::Command command;
    command.argv = {ZENIP_BINARY};
    command.argv.insert(command.argv.end(), args.begin(), args.end());
    command.env["ZENIP_HOME"] = server_.home().string();
    command.env["HOME"] = (scratch_ / "user").string();
    command.env["ZENIP_LOG"] = std::nullopt;
    command.env["CLAUDE_CODE_SESSION_ID"] = "tool-1";
    for (const auto& [name, value] : env) command.env[name] = value;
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

  void human_writes(const std::string& body) {
    server_.call("comment.add", json::object{{"document", "d1"}, {"body", body}, {"author", "user"}});
  }

  ConversationServer& server() { return server_; }

 private:
  TempDir scratch_;
  ScopedEnv scenario_env_{"HERDR_SCENARIO", (scratch_ / "scenario").string()};
  ScopedEnv log_env_{"HERDR_LOG", (scratch_ / "herdr.log").string()};
  ConversationServer server_{"conversations/book"};
};

class AttachNamedPane : public ::testing::Test {
 protected:
  process::Result zenip(std::vector<std::string> args) const { return scene_.zenip(std::move(args)); }
  std::vector<std::string> prompts() const { return scene_.prompts(); }
  std::string status_label(const std::string& thread) { return scene_.status_label(thread); }

  PaneScene scene_;
  ConversationServer& server_ = scene_.server();
};

const std::string unpushed_line = "You run outside herdr, so zenip cannot push to you";
const std::string herdr_off_hint = "herdr is off: `zenip integration enable herdr`. You are attached";

// Each way an agent attaches, on a server of its own: the channel the answer shows, what
// the command tells the agent, and where the human's message goes.
TEST(AttachPushes, WhereTheAgentRunsAndWhatItNamesDecideThePushes) {
  struct Case {
    std::string what;
    AttachEnv env;
    std::vector<std::string> agent;
    bool herdr_on;
    std::optional<std::string> pushed_to;  // none: attached without pushes
    std::string told;                      // a line standard error holds
    std::string not_told;                  // one it does not
  };
  const AttachEnv in_pane{{"HERDR_ENV", "1"}, {"HERDR_PANE_ID", "p1"}};
  const std::vector<Case> cases{
      {"inside herdr, a pane id without \":\"", in_pane, {}, true, "p1", "", unpushed_line},
      {"inside herdr with herdr off", in_pane, {}, false, "p1", herdr_off_hint, unpushed_line},
      {"outside herdr, a pane named", outside_herdr_env, {"--agent", "w1:p7"}, true, "w1:p7", "", unpushed_line},
      {"outside herdr, an id of its own", outside_herdr_env, {"--agent", "parser-lead"}, true, std::nullopt, unpushed_line,
       herdr_off_hint},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PaneScene scene(c.herdr_on, {"p1", "w1:p7"});
    std::vector<std::string> args{"attach", "--session", "work"};
    args.insert(args.end(), c.agent.begin(), c.agent.end());
    const process::Result attached = scene.zenip(args, c.env);
    ASSERT_EQ(attached.exit_code, 0) << attached.stdout_text << attached.stderr_text;
    const json::value answer = json::parse(attached.stdout_text);
    const auto* notifier = answer.as_object().if_contains("notifier");
    if (c.pushed_to) {
      ASSERT_NE(notifier, nullptr) << attached.stdout_text;
      EXPECT_EQ(notifier->at("target"), json::value(*c.pushed_to));
    } else {
      EXPECT_EQ(notifier, nullptr) << attached.stdout_text;
    }
    if (!c.told.empty()) {
      EXPECT_NE(attached.stderr_text.find(c.told), std::string::npos) << attached.stderr_text;
    }
    EXPECT_EQ(attached.stderr_text.find(c.not_told), std::string::npos) << attached.stderr_text;

    scene.human_writes("Please look at the intro");
    std::string shown;
    if (c.pushed_to && c.herdr_on) {
      std::vector<std::string> typed;
      ASSERT_TRUE(eventually([&] { return !(typed = scene.prompts()).empty(); })) << scene.server().log();
      EXPECT_TRUE(typed[0].starts_with(*c.pushed_to + " zenip \u00B7 work \u00B7 c1 ")) << typed[0];
      EXPECT_TRUE(eventually([&] { return (shown = scene.status_label("c1")) == "Sent"; })) << shown;
    } else if (c.pushed_to) {
      // Held until herdr is on: the thread says why.
      EXPECT_TRUE(eventually([&] { return (shown = scene.status_label("c1")) == "Sending"; })) << shown;
    } else {
      EXPECT_TRUE(eventually([&] { return (shown = scene.status_label("c1")) == "No agent"; })) << shown;
    }
    if (!c.pushed_to || !c.herdr_on) {
      EXPECT_TRUE(scene.prompts().empty());
    }
  }
}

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

TEST_F(AttachNamedPane, HelpNamesTheTransportAndTheManualBothForms) {
  const process::Result help = zenip({"attach", "--help"});
  ASSERT_EQ(help.exit_code, 0) << help.stderr_text;
  const std::string& shown = help.stdout_text;
  // The help names what the value is for; the manual tells the pane and the own id apart.
  EXPECT_NE(shown.find("How the transport reaches this agent. Defaults to $HERDR_PANE_ID\n"), std::string::npos)
      << shown;
  EXPECT_EQ(shown.find("parser-lead"), std::string::npos) << shown;
  std::ifstream manual(std::filesystem::path(ZENIP_SOURCE_DIR) / "data" / "skill" / "reference" / "sessions.md");
  const std::string text((std::istreambuf_iterator<char>(manual)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("`--agent w1:p7` names another pane"), std::string::npos);
  EXPECT_NE(text.find("`--agent <an id of yours>` (`parser-lead`)"), std::string::npos);
}

}  // namespace
}  // namespace zenip::testing
