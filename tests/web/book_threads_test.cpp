// Conversations about the whole book in a real browser against a real `zenip server
// run`: listed apart from the page's own, opened at their address, their context shown
// and changed by the human, at the three widths the pages are made for.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "web_harness.hpp"

namespace zenip::web::testing {
namespace {

TEST(BookThreadsInTheBrowser, ListedApartOpenedAndMovedToAPage) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  WebServer server;
  auto book_folder = server.fixture_book();
  const std::string book = server.open(book_folder, "fixture");

  auto seen = run_browser_script("book_threads.mjs", {server.url, book});
  std::vector<StepSeen> expected;
  for (const std::string width : {"1400", "900", "390"}) {
    expected.push_back({"listed_apart_" + width,
                        R"j({"heading":"Whole book","about":["Whole book"],"offered":["","index","guide/setup","guide/usage","reference/diagrams"],)j"
                        R"j("in_page_list":0,"fits":true,"context":[],"thread_in_address":false})j"});
    expected.push_back({"page_taken_in_" + width,
                        R"j({"about":"Welcome×","in_book_list":0,"context":[{"page":"index"}],"still_open":true})j"});
    expected.push_back({"page_taken_out_" + width, R"j({"context":[]})j"});
  }
  expect_steps(seen, expected);
}

}  // namespace
}  // namespace zenip::web::testing
