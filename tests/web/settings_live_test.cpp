// The conversation panel's settings applied at once in a real browser against a real
// `zenip server run`, at the three widths the pages are made for: the suggested answers
// and the unread dot go and come back as the settings change, with no reload.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "web_harness.hpp"

namespace zenip::web::testing {
namespace {

TEST(SettingsLiveInTheBrowser, SuggestionsAndUnreadDotApplyAtOnce) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  WebServer server;
  auto book_folder = server.fixture_book();
  const std::string book = server.open(book_folder, "fixture");

  auto seen = run_browser_script("settings_live.mjs", {server.url, book, ZENIP_BINARY, server.home().string()});
  std::vector<StepSeen> expected;
  for (const std::string width : {"1400", "900", "390"}) {
    expected.push_back({"turned_off_" + width, R"j({"before":{"suggestions":["Yes, build it","Not yet"],"dot":true},)j"
                                               R"j("after":{"suggestions":[],"dot":false},"same_page":true})j"});
    expected.push_back({"turned_on_" + width,
                        R"j({"after":{"suggestions":["Yes, build it","Not yet"],"dot":true},"same_page":true})j"});
  }
  expect_steps(seen, expected);
}

}  // namespace
}  // namespace zenip::web::testing
