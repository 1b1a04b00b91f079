// Conversations whose block went away from its page, in a real browser against a real
// `zenip server run` whose page file changes under it, at the three widths the pages are
// made for: the thread stays listed and says what it was about; a paragraph that only
// moved keeps its mark, and one on a whole paragraph rewritten in place stays on it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "web_harness.hpp"

namespace zenip::web::testing {
namespace {

TEST(GonePlacesInTheBrowser, AThreadWhoseBlockWentAwaySaysWhatItWasAbout) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  WebServer server;
  auto book_folder = server.fixture_book();
  const auto file = book_folder / "moves.md";
  zenip::testing::write_text(file,
                             "# Moves\n\nFirst paragraph stays.\n\nThe second paragraph goes away.\n\n"
                             "The third paragraph moves down.\n");
  const std::string book = server.open(book_folder, "fixture");

  auto seen = run_browser_script("gone_places.mjs", {server.url, book, file.string(), (build_folder() / "screenshots").string()});
  std::vector<StepSeen> expected = {
      {"before", R"j({"words":["The second paragraph goes away."],"whole":["The third paragraph moves down."],)j"
                 R"j("kept":["First paragraph stays."]})j"}};
  for (const std::string width : {"1400", "900", "390"}) {
    expected.push_back({"after_" + width, R"j({"listed":["c1","c2","c3"],"gone":"No longer on the page: “second paragraph goes”",)j"
                                          R"j("words":[],"whole":["The third paragraph moves down."],"whole_gone":0,)j"
                                          R"j("kept":["First paragraph, rewritten in place."],"kept_gone":0,"fits":true})j"});
  }
  expect_steps(seen, expected);
}

}  // namespace
}  // namespace zenip::web::testing
