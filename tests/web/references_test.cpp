// A message's references as chips that go to their place, and a place picked for the
// reply, in a real browser against a real `zenip server run`, at the three widths the
// pages are made for.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "web_harness.hpp"

namespace zenip::web::testing {
namespace {

TEST(ReferencesInTheBrowser, ChipsGoToTheirPlaces) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  zenip::testing::TempDir scratch;
  WebServer server;
  auto book_folder = server.fixture_book();
  const std::string book = server.open(book_folder, "fixture");

  auto seen = run_browser_script("references.mjs",
                                 {server.url, book, ZENIP_BINARY, server.home().string(), scratch.path().string()});
  std::vector<StepSeen> expected;
  for (const std::string width : {"1400", "900", "390"}) {
    expected.push_back({"chips_" + width, R"j(["[1] Welcome · a block","[2] Setup","[3] Diagrams · node Stop"])j"});
    expected.push_back({"diagram_chip_" + width, "true"});
    expected.push_back({"block_chip_" + width, "true"});
    expected.push_back({"picked_" + width, R"j({"chip":"Welcome · this paragraph×","body":"Picked at )j" + width +
                                               R"j(","refs":[["index","block",true]]})j"});
    expected.push_back({"pick_key_" + width, "true"});
  }
  expect_steps(seen, expected);
}

}  // namespace
}  // namespace zenip::web::testing
