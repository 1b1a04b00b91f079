// The start page and the settings page in a real browser against a real server: the
// places offered from the agent tool's projects, a new document and a chosen folder
// opened, the settings' tabs, set and unset, consent first, an integration turned on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/scoped.hpp"
#include "web_harness.hpp"

namespace zenip::web::testing {
namespace {

TEST(StartAndSettingsInTheBrowser, BeginAndSetUp) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  zenip::testing::TempDir fixture;
  const auto repository = fixture / "repo";
  // An empty .git folder is all the repository gets. The docs folder that the first step offers
  // inside it is not made here.
  std::filesystem::create_directories(repository / ".git");
  const auto tool = fixture / "claude";
  std::string folder_name = repository.string();
  // The project folder is named after the repository's path with each slash and dot turned into a
  // dash: /tmp/x.y/repo becomes -tmp-x-y-repo.
  for (char& c : folder_name) {
    if (c == '/' || c == '.') c = '-';
  }
  // Two session files, which the_places counts as "(2 sessions)".
  zenip::testing::write_text(tool / "projects" / folder_name / "a.jsonl", "{}\n");
  zenip::testing::write_text(tool / "projects" / folder_name / "b.jsonl", "{}\n");
  // Holds the path unchanged, since the dashed name cannot be turned back: a dash may have been a
  // slash, a dot or a dash.
  zenip::testing::write_text(tool / ".claude.json", R"({"projects":{")" + repository.string() + R"(":{}}})");
  zenip::testing::write_text(fixture / "chosen" / "index.md", "# Chosen notes\n");
  // These four are set before the server is constructed, so that it starts with them, and they
  // outlive it.
  zenip::testing::ScopedEnv home("HOME", (fixture / "home").string());
  zenip::testing::ScopedEnv tool_dir("CLAUDE_CONFIG_DIR", tool.string());
  zenip::testing::ScopedEnv chosen("ZENIP_CHOOSE_FOLDER", (fixture / "chosen").string());
  zenip::testing::ScopedEnv no_desktop("ZENIP_NO_DESKTOP", "1");
  WebServer server;
  auto seen = run_browser_script("start_settings.mjs", {server.url, repository.string()});
  // The first text uses the delimiter x because "(2 sessions)" is followed by a quote, which would
  // end a plain raw string there.
  const std::vector<StepSeen> cases = {
      {"the_places", R"([")" + repository.string() + R"x(/docs (2 sessions)","~/Documents/zenip"])x"},
      {"a_name_without_letters_is_refused_inline", R"("??? gives no file name")"},
      {"a_new_document_opens", R"("Hello, World!")"},
      {"open_folder_opens_the_chosen_one", R"("Chosen notes")"},
      {"the_app_menu_opens_settings_and_a_folder", R"({"settings":true,"folder":true,"title":"Chosen notes"})"},
      {"the_settings_tabs",
       R"({"tabs":["general","appearance","agents","integrations","advanced"],"current":"appearance"})"},
      {"set_and_unset", R"({"set":"wide","after":"medium"})"},
      {"consent_comes_first",
       R"({"text":"Clean up dictation sends data to the agent for clean up, off this computer.Allow Cancel","source":"default","checked":false})"},
      {"an_integration_turned_on", R"({"before":"false","after":"true"})"},
  };
  expect_steps(seen, cases);
  // Looks past the page at the disk: the title "Hello, World!" became the folder hello-world under
  // the repository's docs, and the heading keeps the title as typed.
  EXPECT_EQ(zenip::testing::read_text(repository / "docs" / "hello-world" / "index.md"), "# Hello, World!\n\n");
}

}  // namespace
}  // namespace zenip::web::testing
