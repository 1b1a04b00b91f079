// The desktop app's menu as the page answers it, in a real browser against a real
// `zenip server run` whose desktop actions are off.
#include <gtest/gtest.h>

#include "web_harness.hpp"

namespace zenip::web::testing {
namespace {

TEST(MenuInTheBrowser, FindTogglesThePaletteAndAFolderThatCannotOpenIsSaid) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  WebServer server;
  auto seen = run_browser_script("menu.mjs", {server.url});
  expect_steps(seen, {
      {"find_opens_and_closes_the_palette", R"({"opened":true,"closed":true})"},
      {"open_folder_failure_is_shown", R"("zenip could not open a folder: desktop actions are off")"},
  });
}

}  // namespace
}  // namespace zenip::web::testing
