// The book's resources in a real browser against a real `zenip server run`: the list
// under the pages, a read-only text resource in the viewer, an editable one saved, and
// a save over a file that changed on disk showing the file's text with the human's
// own text kept beside it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "web_harness.hpp"

namespace zenip::web::testing {
namespace {

TEST(ResourcesInTheBrowser, ListedViewedSavedAndAConflictKeepsYourText) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  WebServer server;
  std::ofstream(server.home() / "config.toml") << "[flags]\nresource_edit = true\n";
  auto book_folder = server.fixture_book();
  std::ofstream(book_folder / "run.log") << "step 1 passed\nstep 2 failed\n";
  std::ofstream(book_folder / "notes.cfg") << "level = 1\n";
  std::ofstream(book_folder / "zenip.toml")
      << "[[resources]]\ntitle = \"Run log\"\npath = \"run.log\"\n\n"
         "[[resources]]\ntitle = \"Settings\"\npath = \"notes.cfg\"\nedit = true\n\n"
         "[[resources]]\ntitle = \"Tracker\"\nurl = \"https://example.com/t/1\"\n";
  const std::string book = server.open(book_folder, "fixture");

  std::filesystem::create_directories(build_folder() / "screenshots");
  auto seen = run_browser_script("resources.mjs", {server.url, book, (book_folder / "notes.cfg").string(),
                                                   (book_folder / "zenip.toml").string(),
                                                   (build_folder() / "screenshots").string()});
  std::vector<StepSeen> cases = {
      {"listed", R"j([{"title":"Run log","link":null},{"title":"Settings","link":null},)j"
                 R"j({"title":"Tracker","link":"https://example.com/t/1"}])j"},
      {"read_only", R"j({"text":"step 1 passed\nstep 2 failed\n","editable":false})j"},
      {"saved", R"j({"status":"Saved","file":"level = 2\n"})j"},
      {"conflict", R"j({"shown":"level = 3 from disk\n","yours":"level = 4\n","file":"level = 3 from disk\n"})j"},
      {"no_menu_without_the_flag", R"({"menus":0})"},
  };
  for (const std::string width : {"1400", "900", "390"}) {
    cases.push_back({"editing_from_the_menu_" + width,
                     R"j({"turned_on":"Turn editing on","turned_off":"Turn editing off",)j"
                     R"j("entry":"title = \"Run log\"\npath = \"run.log\"","menu_inside":true})j"});
  }
  expect_steps(seen, cases);
}

}  // namespace
}  // namespace zenip::web::testing
