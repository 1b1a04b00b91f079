// The desktop app's update page and built-in start page in a real browser, without
// the app: outside it, with a stand-in bridge, and the start page's hooks.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "web_harness.hpp"

namespace zenip::web::testing {
namespace {

// Checks two pages in one script run: the update page, fetched from the server, and the start
// page, read from its HTML file in the source tree. Where a step expects "calls", it lists the
// bridge commands in order, so an added, dropped or reordered call fails it.
TEST(AppPagesInTheBrowser, UpdateAndStartPages) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  WebServer server;
  // The start page is found by going two folders up from the fixtures, so moving either folder
  // breaks this path.
  auto seen = run_browser_script("app_pages.mjs", {server.url, std::string(ZENIP_FIXTURES_DIR) + "/../../app_shell/frontend/index.html"});
  // In the marks case backticks, bold and an https link are drawn, while the javascript: link and
  // the <b> tag stay as plain text: one link is listed and "markup" is 0.
  const std::vector<StepSeen> cases = {
      {"outside_the_app", R"("zenip runs outside its app, there is nothing to update here.")"},
      {"an_offered_update_installs",
       R"({"title":"Update zenip","offered":"zenip 0.8.0 is available (you have 0.7.1).","progress":"50",)"
       R"("calls":["update_state","update_install"]})"},
      {"whats_new",
       R"({"title":"What's new in zenip","shown":["0.7.1 new","0.7.0"],)"
       R"("calls":["update_state","update_dismiss","update_close"],"after":"Nothing new since the last update."})"},
      {"whats_new_entry_marks",
       R"({"code":["zenip open"],"bold":["Marks","now"],"links":[["the guide","https://example.com/guide"]],"lines":1,)"
       R"("markup":0,"text":"Marks Run zenip open now, see the guide.Not [a link](javascript:alert(1)) <b>x</b>"})"},
      {"the_built_in_page",
       R"({"starting":"Starting zenip…","failed":{"text":"zenip could not start its server.<b>not markup</b>Try again",)"
       R"("blocks":1,"bold":0},"again":"Starting zenip…"})"},
  };
  expect_steps(seen, cases);
}

// The server's pages with a stand-in bridge: the update notice, the full-screen state,
// the attention count (unread agent answers, statuses being off) and tab-view mode.
TEST(AppPagesInTheBrowser, ServerPagesInsideTheApp) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  WebServer server;
  // With this flag off the attention count follows unread agent answers, expected to go from 0 to
  // 1 and back to 0. The file is written before the book is opened.
  std::ofstream(server.home() / "config.toml") << "[flags]\nwait_conditions = false\n";
  auto book_folder = server.fixture_book();
  const std::string book = server.open(book_folder, "fixture");
  // The script also gets the binary and the home folder, which lets it run zenip commands against
  // this server while its pages are open.
  auto seen = run_browser_script("in_app.mjs", {server.url, book, ZENIP_BINARY, server.home().string()});
  // Marks such as <session>, <book> and <url> stand in the expected text for values that differ
  // from run to run. A session's tab is named "s:" and its id, the settings tab just "settings".
  // When a session ends, its tab is expected to be closed from the settings page and from the home
  // page alike, but only the settings page first claims a tab with tab_view_own. Outside tab-view
  // mode no calls are expected.
  expect_steps(seen, {
      {"update_notice",
       R"({"pill":"0.8.0 available","card":"zenip 0.7.1 is installed.","fullScreen":true,"calls":[["update_state",null],)"
       R"(["update_open",{"whatsNew":false}],["update_open",{"whatsNew":true}],["update_dismiss",null]]})"},
      {"attention", "[0,1,0]"},
      {"tab_views",
       R"({"calls":[["tab_view_own",{"tab":"s:<session>"}],["tab_view_show",{"tab":"settings","address":"<url>/settings",)"
       R"("close":false}]],"at":"/d/<book>","warnings":["zenip could not show the tab settings only the server's pages show as tabs"]})"},
      {"tab_views_closed", R"(["settings","s:<other>"])"},
      {"tab_views_follow_sessions_settings",
       R"({"at":"/settings","calls":[["tab_view_own",{"tab":"settings"}],["tab_view_close",{"tab":"s:<ending>"}]]})"},
      {"tab_views_follow_sessions_home",
       R"({"at":"/","calls":[["tab_view_close",{"tab":"s:<ending>"}]]})"},
      {"tab_views_follow_sessions_after_a_reconnect",
       R"({"at":"/settings","calls":[["tab_view_own",{"tab":"settings"}],["tab_view_close",{"tab":"s:<ending>"}]]})"},
      {"close_settings", R"({"answer":true,"back":"/d/<book>","closeTab":true,"home":"/","calls":[]})"},
      {"outside_tab_views", R"({"at":"/settings","calls":[]})"},
  });
}

}  // namespace
}  // namespace zenip::web::testing
