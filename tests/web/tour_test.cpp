// The tour's "Start the guide" in a real browser against a real `zenip server run`:
// herdr is off, so the guide is handed to a terminal (desktop actions off: logged), and
// the page says so with herdr's reason. "Take the tour" sets the tour up and opens it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/json.hpp"
#include "core/process.hpp"
#include "support/scoped.hpp"
#include "web_harness.hpp"

namespace zenip::web::testing {
namespace {

TEST(TourInTheBrowser, StartTheGuideSaysWhereTheGuideRuns) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  zenip::testing::ScopedEnv no_desktop("ZENIP_NO_DESKTOP", "1");
  WebServer server;
  process::Command create;
  create.argv = {ZENIP_BINARY, "tour", "create"};
  create.env["ZENIP_HOME"] = server.home().string();
  ASSERT_TRUE(process::run(create).success());
  const std::string book = server.open(server.home() / "tour" / "book", "tour");

  auto seen = run_browser_script("tour.mjs", {server.url, book});
  expect_steps(seen, {
      {"start_the_guide", R"j({"kinds":["claude","opencode","codex"],"state":"terminal",)j"
                          R"j("said":"The guide runs in a terminal window. zenip could not use herdr:"})j"},
  });
  EXPECT_EQ(zenip::testing::read_text(server.home() / "desktop.log"),
            "open guide " + (server.home() / "guide.command").string() + "\n");
}

// The person has no tour yet: "Take the tour" on the start page writes it into the
// home folder and opens its book; the settings page opens the same book again, and
// starts it over.
TEST(TourInTheBrowser, TakeTheTourFromTheStartAndSettingsPages) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  WebServer server;
  auto seen = run_browser_script("tour_open.mjs", {server.url, (server.home() / "tour").string()});
  expect_steps(seen, {
      {"from_the_start_page", R"("zenip Tour")"},
      {"from_the_settings_page", R"({"same":true,"title":"zenip Tour"})"},
      {"reset_from_the_settings_page", R"({"same":true,"ticked":false})"},
  });
  EXPECT_TRUE(std::filesystem::is_directory(server.home() / "tour" / ".git"));
}

// The app's first start and Help › Take the Tour land on /welcome: with no tour yet,
// it is set up there and its book shown in the address's place.
TEST(TourInTheBrowser, WelcomeSetsTheTourUpAndShowsIt) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  WebServer server;
  auto seen = run_browser_script("welcome.mjs", {server.url});
  expect_steps(seen, {{"welcome_opens_the_tour", R"({"title":"zenip Tour","back_at":"/"})"}});
  EXPECT_TRUE(std::filesystem::is_directory(server.home() / "tour" / ".git"));
}

// The agents step shows the stand-in Claude Code (the only tool on PATH) and how to
// install the others; the connect step installs Claude Code's hooks on Connect, and
// nothing before.
TEST(TourInTheBrowser, TheAgentsAndConnectStepsShowAndConnectTheToolsFound) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  zenip::testing::TempDir fixture;
  const auto bin = fixture / "bin";
  std::filesystem::create_directories(bin);
  std::filesystem::create_symlink(std::string(ZENIP_FAKES_DIR) + "/agents/claude", bin / "claude");
  const auto claude_dir = fixture / "claude-config";
  std::filesystem::create_directories(claude_dir);
  WebServer server({{"PATH", bin.string() + ":/usr/bin:/bin"},
                    {"HOME", (fixture / "home").string()},
                    {"CLAUDE_CONFIG_DIR", claude_dir.string()}});
  process::Command create;
  create.argv = {ZENIP_BINARY, "tour", "create"};
  create.env["ZENIP_HOME"] = server.home().string();
  ASSERT_TRUE(process::run(create).success());
  const std::string book = server.open(server.home() / "tour" / "book", "tour");

  auto seen = run_browser_script("tour_setup.mjs", {server.url, book});
  expect_steps(seen, {
      {"the_agents_found",
       R"({"rows":[["claude","true"],["opencode","false"],["codex","false"],["herdr","false"]],)"
       R"("claude":"Claude Code at )" + (bin / "claude").string() + R"(, version 2.0.14, signed in (max).",)"
       R"("codex_install":"npm install -g @openai/codex","summary":"true"})"},
      {"connect_installs_the_hooks",
       R"({"before":[["skill","false"],["claude-hooks","false"]],"after":[["skill","false"],["claude-hooks","true"]]})"},
  });
  EXPECT_NE(zenip::testing::read_text(claude_dir / "settings.json").find("zenip"), std::string::npos);
}

}  // namespace
}  // namespace zenip::web::testing
