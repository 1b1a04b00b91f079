// The unread dot in a real browser against a real `zenip server run` under
// `conversations.unread_dot = "when-agents-done"`: an agent's reply to a thread the
// agent still waits in a queue for shows no dot; once it is done in the queue the dot
// shows, live, as the server's own count says. The dot is blue in both themes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "web_harness.hpp"

namespace zenip::web::testing {
namespace {

TEST(UnreadDotInTheBrowser, WaitsWhileTheAgentWaitsInAQueue) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  WebServer server;
  std::ofstream(server.home() / "config.toml") << "[conversations]\nunread_dot = \"when-agents-done\"\n";
  auto book_folder = server.fixture_book();
  const std::string book = server.open(book_folder, "fixture");

  auto seen = run_browser_script("unread_dot.mjs", {server.url, book, ZENIP_BINARY, server.home().string(),
                                                    (build_folder() / "screenshots").string()});
  expect_steps(seen, {
      {"held_while_queued", R"j({"unread":true,"dot":false})j"},
      {"shown_when_done", R"j({"unread":true,"dot":true})j"},
      {"blue_1400", R"j({"light":"blue","dark":"blue"})j"},
      {"blue_900", R"j({"light":"blue","dark":"blue"})j"},
      {"blue_390", R"j({"light":"blue","dark":"blue"})j"},
  });
}

}  // namespace
}  // namespace zenip::web::testing
