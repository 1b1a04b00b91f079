// A place left on a page comes back in a new browser (a new profile, nothing kept but
// what the server knows), in a real browser against a real `zenip server run` at
// 1400x900, 1280x720, 1920x1080, 900x900 and 390x844: a long page with a sequence
// diagram and pictures near its top, code, lists and closed <details>, read to 62 % of
// its length in one browser context, or to a paragraph inside a closed <details> (a
// block of a run of the page's own HTML), and opened in another, shows the block left
// at its place from the first frame that shows its text, and never elsewhere after.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "web_harness.hpp"

namespace zenip::web::testing {
namespace {

TEST(FirstVisitPlaceInTheBrowser, APlaceLeftShowsFromTheFirstFrameInANewBrowser) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  WebServer server;
  const auto folder = server.folder("lifecycle");
  zenip::testing::write_text(folder / "index.md", "# Home\n\nWhere the reading starts.\n");
  const auto fixtures = std::filesystem::path(ZENIP_FIXTURES_DIR) / "web";
  std::filesystem::copy_file(fixtures / "places" / "lifecycle.md", folder / "lifecycle.md");
  for (const char* picture : {"lifecycle.png", "state-4.png", "state-8.png", "state-12.png", "state-16.png"})
    std::filesystem::copy_file(fixtures / "pictures" / "scene.png", folder / picture);
  const auto book = server.open(folder, "lifecycle");
  auto seen = run_browser_script("first_visit_place.mjs", {server.url, book, "lifecycle", (build_folder() / "screenshots").string()});
  SCOPED_TRACE(json::to_compact(seen));
  std::vector<StepSeen> cases = each_size("percent", window_sizes, R"({"left_in_html":false,"first_frame_at_place":true,"every_frame_at_place":true})");
  for (const auto& each : each_size("in_details", window_sizes, R"({"left_in_html":true,"first_frame_at_place":true,"every_frame_at_place":true})"))
    cases.push_back(each);
  expect_steps(seen, cases);
}

}  // namespace
}  // namespace zenip::web::testing
