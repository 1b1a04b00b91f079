// A conversation opened by its address in a real browser against a real `zenip server
// run`, at the three widths the pages are made for: one page lit as current in the page
// list, and the conversation kept open where it is while pages are taken into its
// context and out of it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "web_harness.hpp"

namespace zenip::web::testing {
namespace {

TEST(ContextChangesInTheBrowser, OpenedByAddressAndKeptOpen) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  WebServer server;
  auto book_folder = server.fixture_book();
  const std::string book = server.open(book_folder, "fixture");

  auto seen = run_browser_script("context_changes.mjs", {server.url, book});
  std::vector<StepSeen> expected;
  for (const std::string width : {"1400", "900", "390"}) {
    expected.push_back({"by_address_" + width, R"j({"current":["guide/setup"],"open":true})j"});
    expected.push_back(
        {"page_taken_in_" + width,
         R"j({"context":[{"page":"guide/setup"},{"page":"guide/usage"}],"open":true,"address":true,"page":"guide/setup"})j"});
    expected.push_back({"shown_page_taken_out_" + width,
                        R"j({"context":[{"page":"guide/usage"}],"open":true,"address":true,"page":"guide/setup"})j"});
  }
  expect_steps(seen, expected);
}

}  // namespace
}  // namespace zenip::web::testing
