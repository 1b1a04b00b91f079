// The agents of a session in a real browser against a real `zenip server run`, with
// the stand-in herdr of tests/fakes/herdr-panes: the tree in `agent.list` order with
// those that left greyed below, live changes, activities and the pane text.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/json.hpp"
#include "core/process.hpp"
#include "support/scoped.hpp"
#include "support/server_harness.hpp"
#include "web_harness.hpp"

namespace zenip::web::testing {
namespace {

using zenip::testing::LineClient;

// Runs the zenip binary as if from inside the herdr pane `pane`, with `input` on its stdin, and
// waits for it to end. The callers pass no agent id, so the pane is what two calls have in common:
// the attach and the hook sent with w1:p9 concern the same agent.
void zenip_in_pane(const WebServer& server, const std::string& pane, std::vector<std::string> args,
                   std::string input = "") {
  process::Command command;
  // The subagent hook receives its JSON event this way; the attach calls leave the text empty.
  command.stdin_mode = process::Stdin::text;
  command.stdin_text = std::move(input);
  command.argv = {ZENIP_BINARY};
  command.argv.insert(command.argv.end(), args.begin(), args.end());
  command.env["ZENIP_HOME"] = server.home().string();
  command.env["HERDR_ENV"] = "1";
  command.env["HERDR_PANE_ID"] = pane;
  command.timeout = std::chrono::seconds(30);
  auto result = process::run(command);
  // An exception and not an ASSERT: a fatal assertion would only return from this helper, and the
  // test would go on with an agent that never attached. The exception leaves the test body, and
  // GoogleTest reports it as a failure.
  if (!result.success()) throw std::runtime_error("zenip failed: " + result.stderr_text + result.stdout_text);
}

TEST(AgentsInTheBrowser, TheTreeItsChangesAndThePaneText) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  zenip::testing::TempDir scratch;
  const auto scenario = scratch / "scenario";
  std::filesystem::create_directories(scenario);
  // Files here are named after the pane they answer for. This text is what the "pane_text" step
  // expects as "first"; the script is handed the same folder.
  std::ofstream(scenario / "w1:p8.screen") << "› working on the steps\n";
  // The pane id in this answer and the name of the next file have to agree: the new tab's pane is
  // w1:p20, and w1:p20.json says an idle claude runs there.
  std::ofstream(scenario / "tab-create.json") << R"({"result":{"root_pane":{"pane_id":"w1:p20"}}})";
  std::ofstream(scenario / "w1:p20.json") << R"({"result":{"agent":{"agent":"claude","agent_status":"idle"}}})";
  // Both variables are set before the server is constructed, so what it starts can inherit them,
  // and being declared earlier they are destroyed after it.
  zenip::testing::ScopedEnv scenario_env("HERDR_SCENARIO", scenario.string());
  // The agent tools "Start an agent" offers: the stand-ins.
  zenip::testing::ScopedEnv tools_env("PATH", std::string(ZENIP_FAKES_DIR) + "/agent-tools:" + std::getenv("PATH"));
  WebServer server;
  // The home folder belongs to the server object, so this can only follow its construction; it
  // comes before the book is opened. The temporary stream closes at the end of the statement,
  // which puts the whole file on disk before the next line runs.
  std::ofstream(server.home() / "config.toml")
      << "[herdr]\nenabled = true\npath = \"" << ZENIP_FAKES_DIR << "/herdr-panes/herdr\"\n";
  auto book_folder = server.fixture_book();
  const std::string book = server.open(book_folder, "fixture");
  // A lead that is retired by a second lead, which starts a delegate with a subagent.
  zenip_in_pane(server, "w1:p7", {"attach", "--session", "fixture", "--name", "first"});
  // No name is given here, and the tree shows this lead as "agent", the name the delegate's
  // --parent uses on the next line. The order of these calls therefore matters.
  zenip_in_pane(server, "w1:p8", {"attach", "--session", "fixture"});
  zenip_in_pane(server, "w1:p9", {"attach", "--session", "fixture", "--parent", "agent", "--name", "codex"});
  zenip_in_pane(server, "w1:p9", {"hook", "subagent-start"}, R"({"agent_type":"Explore","agent_id":"a1"})");

  auto seen = run_browser_script("agents.mjs", {server.url, book, scenario.string()});
  // Attached in the order first, agent, codex, explore, they are expected as agent (depth 0),
  // codex (1), explore (2) and then first, which has left and so comes last despite being the
  // oldest. The subagent's type "Explore" is shown in lower case.
  expect_steps(seen, {
      {"tree", R"j([{"name":"agent","role":"lead","left":false,"depth":"0","color":"rgb(202, 138, 4)"},)j"
               R"j({"name":"codex","role":"delegate","left":false,"depth":"1","color":"rgb(2, 132, 199)"},)j"
               R"j({"name":"explore","role":"subagent","left":false,"depth":"2","color":"rgb(147, 51, 234)"},)j"
               R"j({"name":"first","role":"lead","left":true,"depth":"0","color":"rgb(79, 70, 229)"}])j"},
      {"live_context_left", R"j("25% context left")j"},
      {"activity", R"j({"line":"on Setup: checking the steps","beside_page":"agent","beside_note":"checking the steps",)j"
                   R"j("note":"agent: checking the steps"})j"},
      {"pane_text", R"j({"first":"› working on the steps\n","refreshed":"› done with the steps\n"})j"},
      {"pane_unreadable", R"j("herdr could not read the pane")j"},
      {"controls", R"j({"models":["—","Opus 5.5","Sonnet 5.5","Fable 5.1","Haiku 5.5"],)j"
                   R"j("full":{"disabled":true,"title":"Only the zenip app gives an agent full access."},)j"
                   R"j("status":"agent stopped"})j"},
      {"start_an_agent", R"j({"products":["Claude Code","opencode"],"full_disabled":true,)j"
                         R"j("status":"claude-1 started"})j"},
  });
}

// No agent tool zenip can start on this computer (none on the server's PATH), and a
// session whose Agents box is long (a lead and twenty delegates): "Start an agent…"
// answers so where the human looks, with the conversations panel closed and open.
TEST(AgentsInTheBrowser, NoToolToStartIsSaidInSight) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  WebServer server(std::map<std::string, std::optional<std::string>>{{"PATH", "/usr/bin:/bin"}});
  auto book_folder = server.fixture_book();
  const std::string book = server.open(book_folder, "fixture");
  // The assertion inside returns from the lambda alone, so calls are wrapped in
  // ASSERT_NO_FATAL_FAILURE to stop the test as well. Here --agent tells the agents apart, with no
  // pane involved.
  const auto attach = [&](std::vector<std::string> args) {
    process::Command command;
    command.argv = {ZENIP_BINARY, "attach", "--session", "fixture"};
    command.argv.insert(command.argv.end(), args.begin(), args.end());
    command.env["ZENIP_HOME"] = server.home().string();
    command.env["ZENIP_URL"] = std::nullopt;
    command.timeout = std::chrono::seconds(30);
    auto result = process::run(command);
    ASSERT_TRUE(result.success()) << result.stderr_text << result.stdout_text;
  };
  ASSERT_NO_FATAL_FAILURE(attach({"--agent", "lead-1", "--name", "lead"}));
  // Gives helper-1 to helper-20 the names d1 to d20. Their parent is the lead's name, "lead", not
  // its id "lead-1", so the lead has to be attached before the loop.
  for (int n = 1; n <= 20; ++n) {
    ASSERT_NO_FATAL_FAILURE(attach({"--agent", "helper-" + std::to_string(n), "--name", "d" + std::to_string(n), "--parent", "lead"}));
  }
  LineClient client = LineClient::to(server.home());
  auto added = client.call("comment.add", json::object{{"document", json::value(book)}, {"body", "Who starts?"}, {"author", "user"}, {"page", "index"}});
  const std::string thread(added.at("result").at("id").as_string());
  client.close();

  auto seen = run_browser_script("start_no_tool.mjs", {server.url, book, thread});
  std::vector<StepSeen> cases;
  for (const std::string& size : window_sizes) {
    // The outer object is left open on purpose: the next line either closes it or adds the "open"
    // part first. For 390x844 the result is {"closed":{…}}, for the other sizes
    // {"closed":{…},"open":{…}}.
    const std::string closed = R"({"closed":{"pressed":true,"answer":"in sight"})";
    cases.push_back({"start_" + size, size == "390x844" ? closed + "}" : closed + R"(,"open":{"pressed":true,"answer":"in sight"}})"});
  }
  expect_steps(seen, cases);
}

}  // namespace
}  // namespace zenip::web::testing
