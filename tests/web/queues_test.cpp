// Queue blocks in a real browser against a real `zenip server run`: the line of a
// queue drawn from the block's data and kept live as agents join and finish.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/json.hpp"
#include "core/process.hpp"
#include "web_harness.hpp"

namespace zenip::web::testing {
namespace {

// Attaches two agents to one session and checks how a queue block changes as they join it and one
// finishes. The helper runs the zenip binary as an agent in a given pane would, and the test calls
// it once per agent after the book is open and before the script starts. Agent names tie the parts
// together: the marks in the page, the attach arguments and the expected rows all use a and b.
void attach_in_pane(const WebServer& server, const std::string& pane, std::vector<std::string> args) {
  process::Command command;
  command.argv = {ZENIP_BINARY, "attach", "--session", "fixture"};
  command.argv.insert(command.argv.end(), args.begin(), args.end());
  command.env["ZENIP_HOME"] = server.home().string();
  command.env["HERDR_ENV"] = "1";
  command.env["HERDR_PANE_ID"] = pane;
  command.env["CLAUDE_CODE_SESSION_ID"] = std::nullopt;
  command.timeout = std::chrono::seconds(30);
  auto result = process::run(command);
  // Throws instead of asserting, because a fatal assertion in a helper would only return from the
  // helper and the test would carry on without its agent.
  if (!result.success()) throw std::runtime_error("zenip attach failed: " + result.stderr_text + result.stdout_text);
}

TEST(QueuesInTheBrowser, TheBlockFollowsTheQueue) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  WebServer server;
  auto book_folder = server.fixture_book();
  std::ofstream(book_folder / "queues.md") << "# Queues\n\n```queue\nname: merge\nmark: @@b\n```\n\n"
                                              "```queue\nmark: a\n```\n";
  const std::string book = server.open(book_folder, "fixture");
  // The order counts: b names a as its parent, so a has to be attached first.
  attach_in_pane(server, "w1:p1", {"--name", "a"});
  attach_in_pane(server, "w1:p2", {"--name", "b", "--parent", "a"});

  auto seen = run_browser_script("queues.mjs", {server.url, book, ZENIP_BINARY, server.home().string()});
  // The quotes are part of the value, so it can be spliced into the expected JSON as a complete
  // string.
  const std::string thread = "\"/d/" + book + "/c/c1\"";
  expect_steps(seen, {
      {"empty", R"j({"merge":"queue mergenobody waits in merge","unnamed":"name the queue, `name: merge`"})j"},
      {"two_joined", R"j([{"agent":"a","first":true,"marked":false,"since":true,"thread":null},)j"
                     R"j({"agent":"b","first":false,"marked":true,"since":false,"thread":)j" + thread + "}]"},
      {"done_moves_up", R"j([{"agent":"b","first":true,"marked":true,"since":true,"thread":)j" + thread + "}]"},
  });
}

}  // namespace
}  // namespace zenip::web::testing
