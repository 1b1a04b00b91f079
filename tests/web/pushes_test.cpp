// Pushes in a real browser against a real `zenip server run`, with the stand-in herdr
// of tests/fakes/herdr-pane and the stand-in agent of tests/fakes/agent-pane.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/scoped.hpp"
#include "web_harness.hpp"

namespace zenip::web::testing {
namespace {

// Checks message pushes to two attached agents by comparing what the browser script saw with four
// expected steps. The scenario folder and the HERDR_ variables are in place before the WebServer
// is constructed, and since locals are destroyed in reverse order, the server goes away before
// they do. Both agents join the session "fixture" through the zenip binary, each with its own pane
// id, and only then does the script run.
TEST(PushesInTheBrowser, MessagesRepliesChipsAndHeldReplies) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  zenip::testing::TempDir scratch;
  const auto scenario = scratch / "scenario";
  std::filesystem::create_directories(scenario);
  // The file names repeat the pane ids that the loop below passes in HERDR_PANE_ID, so a renamed
  // pane has to change in both places.
  std::ofstream(scenario / "w1:p1.status") << "idle";
  std::ofstream(scenario / "w1:p2.status") << "idle";
  zenip::testing::ScopedEnv scenario_env("HERDR_SCENARIO", scenario.string());
  zenip::testing::ScopedEnv log_env("HERDR_LOG", (scratch / "herdr.log").string());
  WebServer server;
  std::ofstream(server.home() / "config.toml")
      << "[herdr]\nenabled = true\npath = \"" << ZENIP_FAKES_DIR << "/herdr-pane/herdr\"\n";
  auto book_folder = server.fixture_book();
  const std::string book = server.open(book_folder, "fixture");
  // The lead goes first because the second attach names it as parent: its arguments come out as
  // attach --session fixture --parent lead --name docs.
  for (const auto& [pane, extra] : {std::pair{"w1:p1", std::vector<std::string>{"--name", "lead"}},
                                    std::pair{"w1:p2", std::vector<std::string>{"--parent", "lead", "--name", "docs"}}}) {
    process::Command command;
    command.argv = {ZENIP_BINARY, "attach", "--session", "fixture"};
    command.argv.insert(command.argv.end(), extra.begin(), extra.end());
    command.env["ZENIP_HOME"] = server.home().string();
    command.env["HERDR_ENV"] = "1";
    command.env["HERDR_PANE_ID"] = pane;
    command.timeout = std::chrono::seconds(30);
    auto result = process::run(command);
    // A fatal assertion leaves the test here, so the browser script does not run with an agent
    // missing.
    ASSERT_TRUE(result.success()) << result.stderr_text << result.stdout_text;
  }

  auto seen = run_browser_script("pushes.mjs", {server.url, book, ZENIP_BINARY, server.home().string(),
                                                scenario.string(), (scratch / "herdr.log").string(), ZENIP_FAKES_DIR});
  expect_steps(seen, {
      {"pushed", R"j({"pane":"w1:p1","after_the_window":true,)j"
                 R"j("head":"zenip · fixture · c1 conversation without a title, context: page index: Please look at the intro",)j"
                 R"j("rules_end":true})j"},
      {"agent_reply_live", R"j("Looked at it, the intro is fixed")j"},
      {"chips", R"j({"waiting":"waiting on a dialog","warning":"push failed: the pane is busy"})j"},
      {"held_back", R"j({"notice":"not delivered: agents went back and forth, waiting for you",)j"
                    R"j("released":"delivered by you",)j"
                    R"j("pane":"w1:p2","both":true})j"},
  });
}

}  // namespace
}  // namespace zenip::web::testing
