// Agents started from the pages and a switch's notice, in a real browser against a real
// `zenip server run` with the stand-in herdr of tests/fakes/herdr-panes: a working
// agent's own animation where the maker's app is not installed, an agent started
// beside the lead for a new conversation, the notice shown before a switch is sent, and
// a session's first agent started from the session's head.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/scoped.hpp"
#include "web_harness.hpp"

namespace zenip::web::testing {
namespace {

TEST(AgentSideInTheBrowser, AgentsStartedFromThePagesAndASwitchsNotice) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  zenip::testing::TempDir scratch;
  const auto scenario = scratch / "scenario";
  std::filesystem::create_directories(scenario);
  std::ofstream(scenario / "w1:p8.json") << R"({"result":{"agent":{"agent":"claude","agent_status":"idle"}}})";
  std::ofstream(scenario / "w1:p8.screen") << "› ready\n";
  std::ofstream(scenario / "tab-create.json") << R"({"result":{"root_pane":{"pane_id":"w1:p20"}}})";
  std::ofstream(scenario / "w1:p20.json") << R"({"result":{"agent":{"agent":"claude","agent_status":"idle"}}})";
  std::ofstream(scenario / "workspace-create.json") << R"({"result":{"workspace":{"root_pane":{"pane_id":"w9:p1"}}}})";
  zenip::testing::ScopedEnv scenario_env("HERDR_SCENARIO", scenario.string());
  zenip::testing::ScopedEnv log_env("HERDR_LOG", (scenario / "herdr.log").string());
  // The agent tools "Start an agent" offers: the stand-ins.
  zenip::testing::ScopedEnv tools_env("PATH", std::string(ZENIP_FAKES_DIR) + "/agent-tools:" + std::getenv("PATH"));
  WebServer server;
  std::ofstream(server.home() / "config.toml")
      << "[herdr]\nenabled = true\npath = \"" << ZENIP_FAKES_DIR << "/herdr-panes/herdr\"\n";
  auto book_folder = server.folder("book");
  std::filesystem::copy(std::filesystem::path(ZENIP_FIXTURES_DIR) / "web" / "book", book_folder,
                        std::filesystem::copy_options::recursive);
  const std::string book = server.open(book_folder, "fixture");
  auto empty_folder = server.folder("empty");
  std::filesystem::create_directories(empty_folder);
  std::ofstream(empty_folder / "index.md") << "# Empty\n\nNo agent yet.\n";
  const std::string empty_book = server.open(empty_folder, "empty");
  auto attached = attach_with_scenario(server, scenario, "agent", "w1:p8");
  ASSERT_TRUE(attached.success()) << attached.stderr_text << attached.stdout_text;

  auto seen = run_browser_script("agent_side.mjs", {server.url, book, empty_book, scenario.string()});
  expect_steps(seen, {
      {"animation", R"j({"source":"own","app":"absent","gone_when_idle":true})j"},
      {"start_for_a_new_conversation",
       R"j({"said":"claude-1 started, working on <thread>","assigned":true,"fits":true})j"},
      {"notice_before_confirming",
       R"j({"notice":"Restarts Claude Code with --permission-mode bypassPermissions. It then runs every command without asking.",)j"
       R"j("sent_before":false,"after":{"hidden":true,"status":"","picked":""},"fits":true})j"},
      {"first_agent", R"j({"hidden":true,"kinds":["Claude Code","opencode","Codex"],)j"
                      R"j("said":"Claude Code started in herdr pane w9:p1; it reads <thread> first","fits":true})j"},
  });

  const std::string herdr_log = zenip::testing::read_text(scenario / "herdr.log");
  EXPECT_NE(herdr_log.find("workspace\tcreate\t"), std::string::npos) << herdr_log;
  // The first agent was told which session to attach to.
  const std::string prompts = zenip::testing::read_text(scenario / "w9:p1.prompts");
  EXPECT_NE(prompts.find("zenip attach --session \"empty\""), std::string::npos) << prompts;
}

}  // namespace
}  // namespace zenip::web::testing
