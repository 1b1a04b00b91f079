// Attachments dropped on the reply box and shown with a player and their size, in a
// real browser against a real `zenip server run`, at the three widths the pages are
// made for.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "web_harness.hpp"

namespace zenip::web::testing {
namespace {

TEST(AttachmentsInTheBrowser, ADroppedVideoPlaysWithItsSize) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  WebServer server;
  auto book_folder = server.fixture_book();
  const std::string book = server.open(book_folder, "fixture");

  auto seen = run_browser_script("attachments.mjs", {server.url, book});
  std::vector<StepSeen> expected;
  for (const std::string width : {"1400", "900", "390"}) {
    expected.push_back({"dropped_" + width, R"j({"name":"clip.webm","size":" 2 KB","fits":true})j"});
  }
  expect_steps(seen, expected);
}

}  // namespace
}  // namespace zenip::web::testing
