// The desktop app's update page and built-in start page in a real browser, without
// the app: outside it, with a stand-in bridge, and the start page's hooks.
#include <gtest/gtest.h>

#include "web_harness.hpp"

namespace zenip::web::testing {
namespace {

TEST(AppPagesInTheBrowser, UpdateAndStartPages) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  WebServer server;
  auto seen = run_browser_script("app_pages.mjs", {server.url, std::string(ZENIP_FIXTURES_DIR) + "/../../data/app/index.html"});
  const std::vector<StepSeen> cases = {
      {"outside_the_app", R"("zenip runs outside its app, there is nothing to update here.")"},
      {"an_offered_update_installs",
       R"({"title":"Update zenip","offered":"zenip 0.8.0 is available (you have 0.7.1).","progress":"50",)"
       R"("calls":["update_state","update_install"]})"},
      {"whats_new",
       R"({"title":"What's new in zenip","shown":["0.7.1 new","0.7.0"],)"
       R"("calls":["update_state","update_dismiss","update_close"],"after":"Nothing new since the last update."})"},
      {"the_built_in_page",
       R"({"starting":"Starting zenip…","failed":{"text":"zenip could not start its server.<b>not markup</b>Try again",)"
       R"("blocks":1,"bold":0},"again":"Starting zenip…"})"},
  };
  expect_steps(seen, cases);
}

}  // namespace
}  // namespace zenip::web::testing
