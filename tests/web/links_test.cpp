// Link chips and cards in a real browser against a real `zenip server run` whose PATH
// starts with the link stand-ins of tests/fakes/links.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/scoped.hpp"
#include "web_harness.hpp"

namespace zenip::web::testing {
namespace {

// Follows one pull request link through a message: first as a chip titled by the pull request,
// then as a card, then as the card again after a reply. The last step expects a link that gets no
// chip.
TEST(LinksInTheBrowser, AMessagesPullRequestLinkOpensItsCard) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  zenip::testing::ScopedEnv path("PATH", std::string(ZENIP_FAKES_DIR) + "/links:" + std::getenv("PATH"));
  zenip::testing::ScopedEnv only("ZENIP_PATH_ONLY", "1");
  WebServer server;
  std::ofstream(server.home() / "config.toml") << "migrated = 1\n[github]\nenabled = true\n";
  auto book_folder = server.fixture_book();
  const std::string book = server.open(book_folder, "fixture");
  auto seen = run_browser_script("links.mjs", {server.url, book, ZENIP_BINARY, server.home().string()});
  expect_steps(seen, {
      {"chip", R"j({"text":"Add the topic","tone":"open"})j"},
      {"card", R"j({"title":"Add the topic","state":"open","place":"o/r","facts":["person","branch","diff"]})j"},
      {"card_after_a_reply", R"j({"title":"Add the topic"})j"},
      {"plain", R"j({"chip":false})j"},
  });
}

TEST(LinksInTheBrowser, ALongBareLinksChipWrapsInItsColumn) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  zenip::testing::ScopedEnv path("PATH", std::string(ZENIP_FAKES_DIR) + "/links:" + std::getenv("PATH"));
  zenip::testing::ScopedEnv only("ZENIP_PATH_ONLY", "1");
  WebServer server;
  std::ofstream(server.home() / "config.toml") << "migrated = 1\n[github]\nenabled = true\n";
  // 120 characters with two runs of 40 hex digits, so a narrow column can only hold it if the text
  // breaks inside a run.
  const std::string link =
      "https://github.com/o/r/pull/404/files/0123456789abcdef0123456789abcdef01234567..fedcba9876543210fedcba9876543210fedcba98";
  const auto book_folder = server.folder("long");
  std::filesystem::create_directories(book_folder);
  std::ofstream(book_folder / "index.md") << "# Long\n\nA page to talk about.\n";
  const std::string book = server.open(book_folder, "long");
  std::filesystem::create_directories(build_folder() / "screenshots");
  auto seen = run_browser_script("long_link.mjs", {server.url, book, link, (build_folder() / "screenshots").string()});
  // All three widths expect the same JSON. The line count is given as "several", not as a number,
  // so the cases chip_1400, chip_900 and chip_390 can share it.
  std::vector<StepSeen> cases;
  // The panel's column is narrow at every width: the address breaks, inside it.
  for (const std::string width : {"1400", "900", "390"}) {
    cases.push_back({"chip_" + width, R"({"text_is_the_address":true,"lines":"several","inside":true,)"
                                      R"("column_overflows":false,"window_overflows":false})"});
  }
  expect_steps(seen, cases);
}

}  // namespace
}  // namespace zenip::web::testing
