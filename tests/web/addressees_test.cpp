// The agents a reply goes to, picked by the human in a real browser against a real
// `zenip server run`, at the three widths the pages are made for.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "web_harness.hpp"

namespace zenip::web::testing {
namespace {

TEST(AddresseesInTheBrowser, TheReplyGoesToTheTickedAgent) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  WebServer server;
  auto book_folder = server.fixture_book();
  const std::string book = server.open(book_folder, "fixture");

  auto seen = run_browser_script("addressees.mjs", {server.url, book, ZENIP_BINARY, server.home().string()});
  std::vector<StepSeen> expected;
  for (const std::string width : {"1400", "900", "390"}) {
    expected.push_back({"to_" + width, R"j({"offered":["lead","tester"],"to":["tester"],"fits":true})j"});
    expected.push_back({"new_to_" + width, R"j({"offered":["lead","tester"],"to":["tester"],"fits":true})j"});
  }
  expect_steps(seen, expected);
}

}  // namespace
}  // namespace zenip::web::testing
