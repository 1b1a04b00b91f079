// The settings page's Git panel in a real browser against a real server: the report,
// a text file refused with its sentence and the path looked at, a folder holding a
// stand-in git accepted with its version.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/scoped.hpp"
#include "web_harness.hpp"

namespace zenip::web::testing {
namespace {

TEST(SettingsInTheBrowser, TheGitPanelChoosesAProgram) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  WebServer server;
  auto tools = server.folder("tools");
  zenip::testing::write_program(tools / "git", "#!/bin/sh\necho 'git version 2.39.5'\n");
  zenip::testing::write_text(server.folder("notes.txt"), "hello\n");
  const std::string text_file = server.folder("notes.txt").string();
  auto seen = run_browser_script("settings.mjs", {server.url, tools.string(), text_file});
  const std::vector<StepSeen> cases = {
      {"the_home_page_leads_there", R"("/settings")"},
      {"the_report", R"({"state":"found","mode":"auto"})"},
      {"a_text_file_is_refused",
       R"({"ok":"false","text":"This file does not answer like git. Looked at: )" + text_file + R"("})"},
      {"a_folder_with_git_is_accepted",
       R"({"ok":"true","text":"zenip now uses )" + (tools / "git").string() + R"(, version 2.39.5.","program":")" +
           (tools / "git").string() + R"(, version 2.39.5"})"},
  };
  expect_steps(seen, cases);
}

// The settings page's tabs, an integration's set-up step by step, the agent tools and
// a found agent picked for the clean-up. Only the stand-in Claude Code is on the PATH.
TEST(SettingsInTheBrowser, IntegrationStepsAgentToolsAndTheTabShownLast) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  zenip::testing::TempDir fixture;
  const auto bin = fixture / "bin";
  std::filesystem::create_directories(bin);
  std::filesystem::create_symlink(std::string(ZENIP_FAKES_DIR) + "/agents/claude", bin / "claude");
  WebServer server({{"PATH", bin.string() + ":/usr/bin:/bin"}, {"HOME", (fixture / "home").string()}});
  auto seen = run_browser_script("settings_setup.mjs", {server.url, (server.home() / "config.toml").string()});
  expect_steps(seen, {
      {"settings_open_on_appearance", R"("appearance")"},
      {"the_menu_opens_the_tab_shown_last", R"({"address":"/settings/integrations","tab":"integrations"})"},
      {"a_failed_step_with_its_hint",
       R"({"steps":[["installed","failed","Install the program, then check again."],["login","unchecked",""],)"
       R"(["test","unchecked",""]],"out":"gh: command not found"})"},
      {"a_secret_is_typed_and_never_shown",
       R"({"type":"password","out":"18 characters, never shown again","shown_anywhere":false})"},
      {"the_plan_is_shown",
       R"({"status":"plan","plan":"Makes a link named zenip in a folder on your PATH, pointing at the zenip app's command line, so agents and terminals reach the app's zenip."})"},
      {"the_agent_tools", R"([["claude",true],["codex",false],["opencode",false]])"},
      {"a_found_agent_picked",
       R"({"options":[["","None"],["claude-haiku","Claude Code (Haiku), found on this computer"],)"
       R"(["claude-sonnet","Claude Code (Sonnet), found on this computer"]],"named":true,"agent_written":true})"},
  });
}

}  // namespace
}  // namespace zenip::web::testing
