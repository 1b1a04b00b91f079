// The human's view of an agent, in a real browser against a real `zenip server run` with
// the stand-in herdr of tests/fakes/herdr-panes, at 1400, 900 and 390 px: the model and
// permission mode the agent runs with as its Claude Code transcript last says (not the
// model it attached with), a switch that fails said as failed with the thread's reason
// and the pickers back on what is in force, one that works said as done, the whole view
// in sight beside the open conversations panel, and an agent attached outside herdr
// that has no pane to show.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/scoped.hpp"
#include "support/server_harness.hpp"
#include "web_harness.hpp"

namespace zenip::web::testing {
namespace {

namespace stdfs = std::filesystem;

// `zenip attach` into session "fixture" in the environment given.
process::Result attach(const WebServer& server, const std::map<std::string, std::optional<std::string>>& env,
                       const std::vector<std::string>& args) {
  process::Command command;
  command.argv = {ZENIP_BINARY, "attach", "--session", "fixture"};
  command.argv.insert(command.argv.end(), args.begin(), args.end());
  command.env["ZENIP_HOME"] = server.home().string();
  command.env["ZENIP_URL"] = std::nullopt;
  for (const auto& [name, value] : env) command.env[name] = value;
  command.timeout = std::chrono::seconds(60);
  return process::run(command);
}

TEST(AgentViewInTheBrowser, ItShowsWhatTheAgentRunsWithAndWhatASwitchDid) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  zenip::testing::TempDir scratch;
  const auto scenario = scratch / "scenario";
  stdfs::create_directories(scenario);
  std::ofstream(scenario / "w1:p8.json") << R"({"result":{"agent":{"agent":"claude","agent_status":"idle"}}})";
  // No input field on the screen: Claude Code's menus cannot be reached, and with no
  // Claude Code process in the pane to restart, a switch of the model fails.
  std::ofstream(scenario / "w1:p8.screen") << "Resuming the session\n";
  // The transcript of the agent's Claude Code session: it runs Sonnet 4.5 in
  // acceptEdits now, whatever it attached with.
  const auto tool = scratch / "claude";
  zenip::testing::write_text(
      tool / "projects" / "-work" / "s-1.jsonl",
      R"({"type":"assistant","timestamp":"2024-01-02T10:00:00Z","message":{"model":"claude-opus-4-1"}})" "\n"
      R"({"type":"user","timestamp":"2024-01-02T10:05:00Z","permissionMode":"acceptEdits"})" "\n"
      R"({"type":"assistant","timestamp":"2024-01-02T10:06:00Z","message":{"model":"claude-sonnet-4-5"}})" "\n");
  zenip::testing::ScopedEnv tool_env("CLAUDE_CONFIG_DIR", tool.string());
  zenip::testing::ScopedEnv scenario_env("HERDR_SCENARIO", scenario.string());
  WebServer server;
  std::ofstream(server.home() / "config.toml")
      << "[herdr]\nenabled = true\npath = \"" << ZENIP_FAKES_DIR << "/herdr-panes/herdr\"\n";
  const std::string book = server.open(server.fixture_book(), "fixture");
  zenip::testing::LineClient client = zenip::testing::LineClient::to(server.home());
  const json::value thread = client.call("comment.add", json::object{{"document", json::value(book)},
                                                                     {"body", "Use a lighter model"},
                                                                     {"author", "user"},
                                                                     {"page", "index"}});
  const std::string thread_id(thread.at("result").at("id").as_string());
  // The session's lead runs outside herdr; the agent in pane w1:p8 works for it.
  auto outside = attach(server, {{"HERDR_ENV", std::nullopt}, {"HERDR_PANE_ID", std::nullopt},
                                 {"CLAUDE_CODE_SESSION_ID", "s-2"}},
                        {"--agent", "outsider"});
  ASSERT_TRUE(outside.success()) << outside.stderr_text << outside.stdout_text;
  auto in_pane = attach(server,
                        {{"HERDR_ENV", "1"}, {"HERDR_PANE_ID", "w1:p8"}, {"HERDR_SCENARIO", scenario.string()},
                         {"CLAUDE_CODE_SESSION_ID", "s-1"}, {"CLAUDECODE", "1"}},
                        {"--name", "agent", "--model", "opus", "--thread", thread_id, "--parent", "outsider"});
  ASSERT_TRUE(in_pane.success()) << in_pane.stderr_text << in_pane.stdout_text;

  stdfs::create_directories(build_folder() / "screenshots");
  auto seen = run_browser_script("agent_view.mjs", {server.url, book, thread_id, (build_folder() / "screenshots").string()});
  const std::string failed =
      R"j("status":"Could not switch agent to sonnet: zenip found no Claude Code process in w1:p8","model_after":"claude-sonnet-4-5")j";
  expect_steps(seen, {
      {"1400", R"j({"model":"claude-sonnet-4-5","permission":"Auto-accept edits",)j" + failed +
                   R"j(,"switched":{"status":"You set agent to Supervised","permission":"Supervised"},)j"
                   R"j("in_sight":[],"in_sight_beside_the_text":[],"no_pane":{"said":"no herdr pane to show","warning":false}})j"},
      {"900", R"j({"model":"claude-sonnet-4-5","permission":"Supervised",)j" + failed +
                  R"j(,"in_sight":[],"no_pane":{"said":"no herdr pane to show","warning":false}})j"},
      {"390", R"j({"model":"claude-sonnet-4-5","permission":"Supervised",)j" + failed +
                  R"j(,"in_sight":[],"no_pane":{"said":"no herdr pane to show","warning":false}})j"},
  });
}

}  // namespace
}  // namespace zenip::web::testing
