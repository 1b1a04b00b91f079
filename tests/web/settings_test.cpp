// The settings page's Git panel in a real browser against a real server: the report,
// a text file refused with its sentence and the path looked at, a folder holding a
// stand-in git accepted with its version.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace zenip::web::testing
