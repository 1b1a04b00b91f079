// `tour.guide` against a real server: the tour is set up, the guide starts in a new
// herdr workspace (tests/fakes/herdr-guide, which records each call and the token in
// its environment), or in a terminal when herdr cannot (tests/fakes/terminal). The
// Claude token never appears on a command line or in the terminal script.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <random>
#include <string>

#include "agent/start_prompts.hpp"
#include "core/process.hpp"
#include "server/tour_feature/guide_launch.hpp"
#include "support/conversation_server.hpp"
#include "support/eventually.hpp"

namespace zenip::testing {
namespace {

namespace stdfs = std::filesystem;

constexpr const char* token = "sk-ant-oat-secret-1";

bool holds(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

class Guide : public ::testing::Test {
 public:
  explicit Guide(std::string desktop = "1", std::string path = std::string(ZENIP_FAKES_DIR) + "/terminal:" + std::getenv("PATH"))
      : server_{"conversations/book",
                {{"HERDR_SCENARIO", scenario().string()},
                 {"HERDR_LOG", (scratch_ / "herdr.log").string()},
                 {"TERMINAL_LOG", (scratch_ / "terminal.log").string()},
                 {"CLAUDE_CODE_OAUTH_TOKEN", token},
                 {"ZENIP_NO_DESKTOP", desktop},
                 {"PATH", path},
                 // Passed on into the guide's pane when set: unset (empty), so the
                 // pane's environment is what the test gives, whatever the machine's.
                 {"XDG_CONFIG_HOME", ""},
                 {"GH_CONFIG_DIR", ""},
                 {"CLAUDE_CONFIG_DIR", ""},
                 {"CODEX_HOME", ""},
                 {"ZENIP_PORT", ""}}} {
    stdfs::create_directories(scenario());
  }
  void herdr_on() {
    write_text(server_.home() / "config.toml",
               "[herdr]\nenabled = true\npath = \"" + std::string(ZENIP_FAKES_DIR) + "/herdr-guide/herdr\"\n");
  }
  stdfs::path scenario() const { return scratch_.path() / "scenario"; }
  std::string herdr_log() const { return stdfs::exists(scratch_ / "herdr.log") ? read_text(scratch_ / "herdr.log") : ""; }
  stdfs::path tour() const { return server_.home() / "tour"; }
  json::value guide(std::string_view kind) { return server_.call("tour.guide", json::object{{"agent", kind}}); }

  TempDir scratch_;
  ConversationServer server_;
};

TEST_F(Guide, StartsInANewHerdrWorkspaceWithTheTokenOnlyInHerdrsEnvironment) {
  herdr_on();
  write_text(scenario() / "workspace.json",
             R"({"result":{"workspace":{"id":"w9","pane_id":7},"tab":{"root":{"pane_id":"w9:p1"}}}})");
  EXPECT_EQ(json::to_compact(guide("claude")), R"({"agent":"claude","place":"herdr","pane":"w9:p1"})");
  const std::string log = herdr_log();
  EXPECT_TRUE(holds(log, "workspace\tcreate\t--cwd\t" + tour().string() + "\t--label\tzenip Tour\t--no-focus\t--env\tZENIP_HOME=" +
                             server_.home().string()))
      << log;
  EXPECT_TRUE(holds(log, "agent\tstart\tguide\t--kind\tclaude\t--pane\tw9:p1\t--timeout\t60000\ntoken=" + std::string(token)))
      << log;
  EXPECT_TRUE(holds(log, "agent\tprompt\tw9:p1\t" + agent::guide_command_prompt(true) + "\n")) << log;
  EXPECT_FALSE(holds(log, "CLAUDE_CODE_OAUTH_TOKEN=")) << log;  // never an argument
  EXPECT_TRUE(holds(log, "--no-focus\t--env\tZENIP_HOME=" + server_.home().string() + "\ntoken=" + token)) << log;
  EXPECT_TRUE(stdfs::is_directory(tour() / ".git"));
}

TEST_F(Guide, FallsBackToTheTerminalWhenHerdrGivesNoPane) {
  struct Case {
    std::string name;
    std::function<void(Guide&)> setup;
    std::string herdr;
  };
  const std::vector<Case> cases = {
      {"herdr off", [](Guide&) {}, ""},
      {"no JSON", [](Guide& g) { g.herdr_on(); write_text(g.scenario() / "workspace.json", "not json\n"); },
       "herdr made no pane for guide"},
      {"no string pane", [](Guide& g) { g.herdr_on(); write_text(g.scenario() / "workspace.json", R"({"pane_id":3})"); },
       "herdr made no pane for guide"},
      {"agent start fails",
       [](Guide& g) {
         g.herdr_on();
         write_text(g.scenario() / "workspace.json", R"({"pane_id":"w1:p2"})");
         write_text(g.scenario() / "agent-start.fail", R"({"error":{"code":"agent_not_ready","message":"busy"}})");
       },
       "agent_not_ready: busy"},
  };
  for (const auto& c : cases) {
    stdfs::remove(server_.home() / "config.toml");
    stdfs::remove_all(scenario());
    stdfs::create_directories(scenario());
    stdfs::remove(server_.home() / "desktop.log");
    c.setup(*this);
    json::value answer = guide("codex");
    EXPECT_EQ(answer.at("agent"), "codex") << c.name;
    EXPECT_EQ(answer.at("place"), "terminal") << c.name;
    EXPECT_FALSE(answer.as_object().contains("pane")) << c.name;
    const std::string why(answer.at("herdr").as_string());
    EXPECT_FALSE(why.empty()) << c.name;
    if (!c.herdr.empty()) {
      EXPECT_EQ(why, c.herdr) << c.name;
    }
    const stdfs::path script = server_.home() / "guide.command";
    EXPECT_EQ(read_text(server_.home() / "desktop.log"), "open guide " + script.string() + "\n") << c.name;
  }
}

TEST_F(Guide, TheTerminalScriptIsPrivateAndHoldsNoToken) {
  guide("opencode");
  const stdfs::path script = server_.home() / "guide.command";
  const std::string text = read_text(script);
  EXPECT_TRUE(text.starts_with("#!/bin/sh\nexport ZENIP_HOME='" + server_.home().string() + "'\n")) << text;
  EXPECT_FALSE(holds(text, token)) << text;
  EXPECT_FALSE(holds(text, "CLAUDE_CODE_OAUTH_TOKEN")) << text;
  EXPECT_TRUE(holds(text, "\ncd '" + tour().string() + "'\nexec opencode --prompt '" +
                              agent::guide_command_prompt(false) + "'\n"))
      << text;
  struct stat info {};
  ASSERT_EQ(::stat(script.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(Guide, AKindOutsideTheThreeIsRefusedAfterTheTourIsSetUp) {
  herdr_on();
  for (std::string kind : {"Claude", "claude-code"}) {
    json::object error = server_.error("tour.guide", json::object{{"agent", kind}});
    EXPECT_EQ(error.at("code"), "invalid_request");
    EXPECT_EQ(error.at("message").as_string(), "zenip cannot start " + kind + ", one of claude, opencode, codex");
  }
  EXPECT_EQ(herdr_log(), "");
  EXPECT_TRUE(stdfs::is_directory(tour() / ".git"));
  EXPECT_EQ(server_.error("tour.guide", json::object{{"agent", nullptr}}).at("code"), "invalid_params");
}

TEST_F(Guide, ADocumentsAgentStartsInItsRepositorysTopFolder) {
  herdr_on();
  write_text(scenario() / "workspace.json", R"({"result":{"tab":{"pane_id":"w4:p1"}}})");
  json::value answer = server_.call("document.start_agent", json::object{{"document", "d1"}, {"agent", "claude"}});
  EXPECT_EQ(json::to_compact(answer), R"({"agent":"claude","place":"herdr","pane":"w4:p1"})");
  // Outside any repository: the book's own folder.
  EXPECT_TRUE(holds(herdr_log(), "workspace\tcreate\t--cwd\t" + server_.book().string() + "\t--label\twork\t"))
      << herdr_log();
  EXPECT_TRUE(holds(herdr_log(), "agent\tstart\twork\t--kind\tclaude\t--pane\tw4:p1\t")) << herdr_log();
  EXPECT_TRUE(holds(herdr_log(), "agent\tprompt\tw4:p1\t" + agent::agent_command_prompt("work", true) + "\n"))
      << herdr_log();
  // Inside one: its top folder.
  process::Command init;
  init.argv = {"git", "init", "-q", server_.dir().path().string()};
  ASSERT_TRUE(process::run(init).success());
  server_.call("document.start_agent", json::object{{"document", "d1"}, {"agent", "codex"}});
  EXPECT_TRUE(holds(herdr_log(), "workspace\tcreate\t--cwd\t" + server_.dir().path().string() + "\t--label\twork\t"))
      << herdr_log();

  json::object missing = server_.error("document.start_agent", json::object{{"document", "d99"}, {"agent", "claude"}});
  EXPECT_EQ(missing.at("code"), "not_found");
  EXPECT_EQ(missing.at("message").as_string(), "d99 is no document of a session");
  json::object refused = server_.error("document.start_agent", json::object{{"document", "d1"}, {"agent", "Claude"}});
  EXPECT_EQ(refused.at("message").as_string(), "zenip cannot start Claude, one of claude, opencode, codex");
}

class GuideOnTheDesktop : public Guide {
 public:
  GuideOnTheDesktop() : Guide("") {}
};

TEST_F(GuideOnTheDesktop, TheTerminalGetsTheScriptAndTheTokenInItsEnvironment) {
  json::value answer = guide("claude");
  EXPECT_EQ(answer.at("place"), "terminal");
  const stdfs::path script = server_.home() / "guide.command";
  const stdfs::path log = scratch_ / "terminal.log";
  eventually([&] { return holds(read_text(log), std::string("token=") + token + "\n"); });
  EXPECT_EQ(read_text(log), "-e\t" + script.string() + "\ntoken=" + token + "\n");
}

class GuideWithoutATerminal : public Guide {
 public:
  GuideWithoutATerminal() : Guide("", "/usr/bin:/bin") {}
};

TEST_F(GuideWithoutATerminal, TheStartFailsNamingTheTerminalProgram) {
  json::object error = server_.error("tour.guide", json::object{{"agent", "codex"}});
  EXPECT_EQ(error.at("code"), "invalid_request");
  EXPECT_TRUE(std::string(error.at("message").as_string()).starts_with("starting x-terminal-emulator: "))
      << error.at("message");
  EXPECT_TRUE(stdfs::exists(server_.home() / "guide.command"));
}

TEST(FindPaneId, TakesTheFirstStringDepthFirst) {
  struct Case {
    const char* answer;
    std::optional<std::string> pane;
  };
  const std::vector<Case> cases = {
      {R"({"result":{"workspace":{"id":"w1"},"tab":{"pane_id":"w1:p2"}}})", "w1:p2"},
      {R"({"a":{"pane_id":"inner"},"pane_id":"own"})", "own"},
      {R"({"pane_id":4,"later":{"x":{"pane_id":"nested"}}})", "nested"},
      {R"([1,{"pane_id":null},[{"pane_id":"third"}],{"pane_id":"fourth"}])", "third"},
      {R"("pane_id")", std::nullopt},
      {R"({"pane":"w1:p1"})", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(server::tour::find_pane_id(json::parse(c.answer)), c.pane) << c.answer;
}

// herdr's answer is outside input: mangled answers never crash the search, and a pane
// it finds is a string of the answer.
TEST(FindPaneId, MangledAnswersAreSearchedSafely) {
  const std::vector<std::string> seeds = {
      R"({"result":{"workspace":{"id":"w1","pane_id":7},"tab":{"root":{"pane_id":"w1:p2"}}}})",
      R"([{"pane_id":[{"pane_id":"a"}]},{"x":"pane_id"}])",
      std::string(100, '[') + R"({"pane_id":"deep"})" + std::string(100, ']'),
  };
  std::mt19937 random(47);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  std::size_t runs = 0;
  while (std::chrono::steady_clock::now() < until) {
    std::string text = seeds[runs++ % seeds.size()];
    for (int edits = 1 + static_cast<int>(random() % 4); edits > 0 && !text.empty(); --edits) {
      const std::size_t at = random() % text.size();
      switch (random() % 3) {
        case 0: text[at] = static_cast<char>(random() % 256); break;
        case 1: text.erase(at, 1 + random() % 8); break;
        default: text.insert(at, 1, "[]{}\":,p"[random() % 9]); break;
      }
    }
    json::value answer;
    try {
      answer = json::parse(text);
    } catch (const std::exception&) {
      continue;
    }
    if (auto pane = server::tour::find_pane_id(answer)) {
      EXPECT_TRUE(holds(json::to_compact(answer), json::to_compact(json::value(*pane)))) << text;
    }
  }
  EXPECT_GT(runs, 100u);
}

TEST(ShellQuoted, EachSingleQuoteIsClosedEscapedAndReopened) {
  EXPECT_EQ(server::tour::shell_quoted("it's \"a\" `b` $c"), "'it'\\''s \"a\" `b` $c'");
  EXPECT_EQ(server::tour::shell_quoted(""), "''");
}

TEST(StartPrompts, NameTheSessionAndTellHowToHear) {
  const std::string inside = agent::agent_command_prompt("keypad-spec", true);
  std::size_t count = 0;
  for (std::size_t at = 0; (at = inside.find("keypad-spec", at)) != std::string::npos; ++at) ++count;
  EXPECT_EQ(count, 3u);
  EXPECT_TRUE(holds(inside, "`zenip attach --session \"keypad-spec\" --model <your model id>`")) << inside;
  EXPECT_TRUE(holds(agent::agent_command_prompt("s", false), "`zenip wait --session \"s\"`, and wait again"));
  EXPECT_TRUE(holds(agent::guide_command_prompt(true), "`zenip attach --session tour --name guide --model"));
  EXPECT_TRUE(agent::guide_command_prompt(false).ends_with(
      "wait again after every answer. Then greet the human as GUIDE.md says for the page Hello."));
}

}  // namespace
}  // namespace zenip::testing
