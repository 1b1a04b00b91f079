// The human decides agents' permission requests in a real browser against a real
// `zenip server run`: the request in its thread and in the waiting list, a button per
// answer, live in every open page; the stand-in agent runs the real `zenip hook` and
// command line.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "support/server_harness.hpp"
#include "web_harness.hpp"

namespace zenip::web::testing {
namespace {

// The stand-in desktop app: a copy of this test binary named zenip_app beside the
// serving zenip, which, started with ZENIP_TEST_ACT_AS_APP, asks that home's server
// for the app's key as the app does, prints the answer and never returns to main.
const bool acting_as_desktop_app = [] {
  const char* home = std::getenv("ZENIP_TEST_ACT_AS_APP");
  if (home == nullptr) return false;
  try {
    std::cout << json::to_compact(zenip::testing::LineClient::to(home).call("app.key")) << "\n";
    std::cout.flush();
    std::_Exit(0);
  } catch (const std::exception& failure) {
    std::cout << "failed: " << failure.what() << "\n";
    std::cout.flush();
    std::_Exit(3);
  }
}();

TEST(PermissionsInTheBrowser, TheHumanDecidesWhatTheAgentAsks) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  WebServer server;
  const auto fixtures = std::filesystem::path(ZENIP_FIXTURES_DIR) / "web" / "comments";
  const auto book_folder = server.folder("plans");
  std::filesystem::copy(fixtures / "book", book_folder, std::filesystem::copy_options::recursive);
  const std::string book = server.open(book_folder, "plans");

  auto seen = run_browser_script("permissions.mjs", {server.url, book, ZENIP_BINARY, server.home().string(),
                                                     (build_folder() / "screenshots").string()});
  std::vector<StepSeen> cases = {
      // The command is the summary: shown once. The rule's option stands apart with its rule and place.
      {"request_shown", R"j({"agent":"lead","tool":"Bash","summary":"npm test","reason":"Run the tests","fields":[],)j"
                        R"j("buttons":["Allow once","Deny"],"main":["Allow once"],)j"
                        R"j("rules":[["Always allow Bash(npm test:*) in this project","Bash(npm test:*)","in this project"]],)j"
                        R"j("in_thread":"Bash","heading":"Waiting for you (1)"})j"},
      {"allow_once", R"j({"printed":"{\"hookSpecificOutput\":{\"hookEventName\":\"PermissionRequest\",)j"
                     R"j(\"decision\":{\"behavior\":\"allow\"}}}\n","code":0,"stderr":"",)j"
                     R"j("other_page":{"cards_in_thread":0,"notices":["You allowed lead Bash npm test · Allow once"]},)j"
                     R"j("waiting_hidden":true})j"},
      {"agent_reply_live", R"j(["Please run the tests","The tests pass."])j"},
      {"deny_with_message", R"j({"behavior":"deny","message":"Use the staging database instead"})j"},
      {"typing_through_another_request_1400", R"({"words":"Not on a Friday","typing_there":true,"sent":"Not on a Friday please"})"},
      {"typing_through_another_request_900", R"({"words":"Not on a Friday","typing_there":true,"sent":"Not on a Friday please"})"},
      {"typing_through_another_request_390", R"({"words":"Not on a Friday","typing_there":true,"sent":"Not on a Friday please"})"},
      {"consent_looks_the_same", R"j({"tool":"zenip config set","summary":"github.enabled = true, sends to GitHub",)j"
                                 R"j("buttons":["Allow","Deny"],"code":1,"error":{"code":"permission_denied",)j"
                                 R"j("message":"the human did not allow github.enabled = true"}})j"},
      {"card_at_1400", R"j({"fits":true,"reason":"Write the notes down","fields":["content"],"main":"Allow once","message_field":1,"decided":"Allowed by you (Allow once)","in_thread":0})j"},
      {"card_at_900", R"j({"fits":true,"reason":"Write the notes down","fields":["content"],"main":"Allow once","message_field":1,"decided":"Allowed by you (Allow once)","in_thread":0})j"},
      {"card_at_390", R"j({"fits":true,"reason":"Write the notes down","fields":["content"],"main":"Allow once","message_field":1,"decided":"Allowed by you (Allow once)","in_thread":0})j"},
      // After a reload the decisions are the thread's notices, in the order they were made.
      {"reload_shows_decided", R"j({"cards_in_thread":0,"notices":["You allowed lead Bash npm test · Allow once",)j"
                               R"j("You denied lead Bash npm test: Use the staging database instead",)j"
                               R"j("You denied lead zenip config set github.enabled = true, sends to GitHub · Deny",)j"
                               R"j("You allowed lead Write /tmp/notes-1400.md · Allow once",)j"
                               R"j("You allowed lead Write /tmp/notes-900.md · Allow once",)j"
                               R"j("You allowed lead Write /tmp/notes-390.md · Allow once"]})j"},
  };
  for (const char* width : {"1400", "900", "390"}) {
    cases.push_back({std::string("main_in_the_thread_") + width,
                     R"j({"main":"Allow once","filled_with_the_accent":true,"others_differ":true,"as_in_the_list":true,)j"
                     R"j("deny_bordered_as_in_the_list":true})j"});
  }
  expect_steps(seen, cases);
}

// A decided request is no card above the thread's messages: from top to bottom the
// screen shows the thread's entries in the order of their times, its decision among them.
TEST(PermissionsInTheBrowser, ADecidedRequestStandsAtItsTimeInTheConversation) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  WebServer server;
  const auto fixtures = std::filesystem::path(ZENIP_FIXTURES_DIR) / "web" / "comments";
  const auto book_folder = server.folder("plans");
  std::filesystem::copy(fixtures / "book", book_folder, std::filesystem::copy_options::recursive);
  const std::string book = server.open(book_folder, "plans");

  auto seen = run_browser_script("permission_order.mjs", {server.url, book, ZENIP_BINARY, server.home().string(),
                                                          (build_folder() / "screenshots").string()});
  std::vector<StepSeen> cases;
  for (const char* width : {"1400", "900", "390"}) {
    cases.push_back({std::string("order_") + width,
                     R"j(["message Please run the tests","joined","permission","message The tests pass.","left"])j"});
  }
  expect_steps(seen, cases);
}

// The card of a request that arrives while the page's older `session.get` answer is on
// its way stays (round after round), and so does a thread over an older `document.get`
// answer; once the app took the server's key, a browser page
// offers no buttons the server would refuse and says where the human decides.
TEST(PermissionsInTheBrowser, CardsFollowTheServerThroughLateAnswersAndTheAppKey) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  (void)acting_as_desktop_app;
  zenip::testing::TempDir programs;
  std::filesystem::copy_file(ZENIP_BINARY, programs.path() / "zenip");
  std::filesystem::copy_file(std::filesystem::read_symlink("/proc/self/exe"), programs.path() / "zenip_app");
  WebServer server({}, programs.path() / "zenip");
  const auto fixtures = std::filesystem::path(ZENIP_FIXTURES_DIR) / "web" / "comments";
  const auto book_folder = server.folder("plans");
  std::filesystem::copy(fixtures / "book", book_folder, std::filesystem::copy_options::recursive);
  const std::string book = server.open(book_folder, "plans");

  auto seen = run_browser_script("permission_cards.mjs", {server.url, book, ZENIP_BINARY, server.home().string(),
                                                          (programs.path() / "zenip_app").string()});
  const std::vector<StepSeen> cases = {
      {"late_answers", "[1,1,1,1,1,1,1,1]"},
      {"late_thread_answers", "[1,1,1]"},
      {"app_took_the_key", R"({"before":false,"after":true})"},
      {"page_and_server_agree",
       R"({"note":"Decide this in the zenip app: only the app may answer agents.","buttons":0,)"
       R"("server":{"status":403,"error":{"code":"forbidden","message":"only the human decides this, in the zenip app"}},)"
       R"("by_the_app":200})"},
  };
  expect_steps(seen, cases);
}

}  // namespace
}  // namespace zenip::web::testing
