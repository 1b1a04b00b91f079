// The consent notice of a setting comes only for a value that sends data off this
// computer, in a real browser against a real `zenip server run` on the settings page at
// 1400x900, 1280x720, 1920x1080, 900x900 and 390x844: "Pictures from the web" set to
// "Ask first" or "Never load" is saved without it, "Load" only once allowed there.
// Screenshots go to build/screenshots/.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "web_harness.hpp"

namespace zenip::web::testing {
namespace {

TEST(SettingConsentInTheBrowser, OnlyAValueThatSendsAsksFirst) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  WebServer server;
  auto seen = run_browser_script("setting_consent.mjs", {server.url, (build_folder() / "screenshots").string()});
  expect_steps(seen, each_size("consent", window_sizes,
                               R"({"in_reach":true,"ask":{"notice":false},"block":{"notice":false},"load":{"notice":true,"allowed":true},)"
                               R"("changed_mind":{"notice":false,"allow_left":false,"shown":"ask"}})"));
}

// The section a message of the server sends the human to ("turn it on under Settings ›
// Experimental", pairing the browser extension while its flag is off) is there under
// that name.
TEST(SettingConsentInTheBrowser, TheSectionAMessageNamesIsThere) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  WebServer server;
  auto seen = run_browser_script("settings_named.mjs", {server.url});
  expect_steps(seen, {{"named", R"({"said":"Questions from GitHub is off; turn it on under Settings › Experimental","section":true})"}});
}

}  // namespace
}  // namespace zenip::web::testing
