// A progress block under an agent's message, drawn and followed live as a page's own
// progress block is, in a real browser against a real `zenip server run` and a real
// `zenip progress run`, at the three widths the pages are made for.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "web_harness.hpp"

namespace zenip::web::testing {
namespace {

TEST(MessageProgressInTheBrowser, DrawnAsABlockAndFollowedLive) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  zenip::testing::TempDir scratch;
  WebServer server;
  auto book_folder = server.fixture_book();
  const std::string book = server.open(book_folder, "fixture");

  auto seen = run_browser_script("message_progress.mjs",
                                 {server.url, book, ZENIP_BINARY, server.home().string(), scratch.path().string()});
  std::vector<StepSeen> expected;
  for (const std::string width : {"1400", "900", "390"}) {
    expected.push_back({"drawn_" + width, R"j({"title":"End to end","source_shown":0,"fits":true})j"});
  }
  expected.push_back({"live", R"j({"steps":["1 passed, 0 failed, 0 skipped of 2","2 passed, 0 failed, 0 skipped of 2"],"state":"passed"})j"});
  for (const std::string width : {"1400", "900", "390"}) {
    expected.push_back({"named_" + width, R"j({"name":"The end-to-end tests run now, you can follow them below."})j"});
  }
  expect_steps(seen, expected);
}

}  // namespace
}  // namespace zenip::web::testing
