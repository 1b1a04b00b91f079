// The human decides agents' permission requests in a real browser against a real
// `zenip server run`: the request in its thread and in the waiting list, a button per
// answer, live in every open page; the stand-in agent runs the real `zenip hook` and
// command line.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "web_harness.hpp"

namespace zenip::web::testing {
namespace {

TEST(PermissionsInTheBrowser, TheHumanDecidesWhatTheAgentAsks) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  WebServer server;
  const auto fixtures = std::filesystem::path(ZENIP_FIXTURES_DIR) / "web" / "comments";
  const auto book_folder = server.folder("plans");
  std::filesystem::copy(fixtures / "book", book_folder, std::filesystem::copy_options::recursive);
  const std::string book = server.open(book_folder, "plans");

  auto seen = run_browser_script("permissions.mjs", {server.url, book, ZENIP_BINARY, server.home().string()});
  const std::vector<StepSeen> cases = {
      {"request_shown", R"j({"agent":"lead","tool":"Bash","summary":"npm test","command":"npm test",)j"
                        R"j("buttons":["Allow once","Always allow Bash(npm test:*) in this project","Deny"],)j"
                        R"j("in_thread":"Bash","heading":"Waiting for you (1)"})j"},
      {"allow_once", R"j({"printed":"{\"hookSpecificOutput\":{\"hookEventName\":\"PermissionRequest\",)j"
                     R"j(\"decision\":{\"behavior\":\"allow\"}}}\n","code":0,"stderr":"",)j"
                     R"j("other_page":"Allowed by you (Allow once)","waiting_hidden":true})j"},
      {"agent_reply_live", R"j(["Please run the tests","The tests pass."])j"},
      {"deny_with_message", R"j({"behavior":"deny","message":"Use the staging database instead"})j"},
      {"consent_looks_the_same", R"j({"tool":"zenip config set","summary":"github.enabled = true, sends to GitHub",)j"
                                 R"j("buttons":["Allow","Deny"],"code":1,"error":{"code":"permission_denied",)j"
                                 R"j("message":"the human did not allow github.enabled = true"}})j"},
      {"reload_shows_decided", R"j(["Allowed by you (Allow once)","Denied by you (Deny)","Denied by you (Deny)"])j"},
  };
  expect_steps(seen, cases);
}

}  // namespace
}  // namespace zenip::web::testing
