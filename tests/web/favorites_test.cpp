// A favourite conversation under Favorites in the page list, by the name the panel gives
// it, in a real browser against
// a real `zenip server run`, at the three widths the pages are made for.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "web_harness.hpp"

namespace zenip::web::testing {
namespace {

TEST(FavoritesInTheBrowser, AStarredConversationStandsUnderFavorites) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  WebServer server;
  auto book_folder = server.fixture_book();
  const std::string book = server.open(book_folder, "fixture");

  auto seen = run_browser_script("favorites.mjs", {server.url, book, (build_folder() / "screenshots").string()});
  std::vector<StepSeen> expected;
  for (const std::string width : {"1400", "900", "390"}) {
    expected.push_back({"starred_" + width, R"j({"row":"Keep this one at )j" + width + R"j(","button":"★ Favorite"})j"});
    const std::string title = "Favourite thread at " + width;
    expected.push_back({"titled_on_a_fresh_page_" + width,
                        R"j({"text":")j" + title + R"j(","inside":true,"panel":")j" + title + R"j("})j"});
    expected.push_back({"opened_from_favorites_" + width, "true"});
  }
  expected.push_back({"star_outlives_an_older_answer", R"("true")"});
  expect_steps(seen, expected);
}

}  // namespace
}  // namespace zenip::web::testing
