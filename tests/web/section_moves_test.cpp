// The page list's sections moved up and back down in a real browser against a real
// `zenip server run`, at 1400x900, 1280x720, 1920x1080, 900x900 and 390x844, in a book
// whose list shows neither favourites, an archive nor resources: the move back gives
// the default order, and the order's key leaves config.toml.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "web_harness.hpp"

namespace zenip::web::testing {
namespace {

TEST(SectionMovesInTheBrowser, AMoveAndTheMoveBackGiveTheDefaultOrder) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  WebServer server;
  const auto folder = server.folder("plain");
  zenip::testing::write_text(folder / "index.md", "# Home\n\nThe first page.\n");
  zenip::testing::write_text(folder / "second.md", "# Second\n\nAnother page.\n");
  const std::string book = server.open(folder, "plain");
  auto seen = run_browser_script("section_moves.mjs", {server.url, book, (server.home() / "config.toml").string(),
                                                       (build_folder() / "screenshots").string()});
  expect_steps(seen, each_size("up_and_down", window_sizes,
                               R"({"before":["questions","conversations","pages"],)"
                               R"("up":"sections = [\"questions\", \"favorites\", \"pages\", \"conversations\", \"archive\", \"resources\"]",)"
                               R"("moved":["questions","pages","conversations"],)"
                               R"("after":["questions","conversations","pages"],"back":null})"));
}

}  // namespace
}  // namespace zenip::web::testing
