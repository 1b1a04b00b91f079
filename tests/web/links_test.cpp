// Link chips and cards in a real browser against a real `zenip server run` whose PATH
// starts with the link stand-ins of tests/fakes/links.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/scoped.hpp"
#include "web_harness.hpp"

namespace zenip::web::testing {
namespace {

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

}  // namespace
}  // namespace zenip::web::testing
