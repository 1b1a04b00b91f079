// The book's resources in a real browser against a real `zenip server run`: the list
// under the pages, a read-only text resource in the viewer, an editable one saved, and
// a save over a file that changed on disk showing the file's text with the human's
// own text kept beside it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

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

  auto seen = run_browser_script("resources.mjs", {server.url, book, (book_folder / "notes.cfg").string()});
  expect_steps(seen, {
      {"listed", R"j([{"title":"Run log","link":null},{"title":"Settings","link":null},)j"
                 R"j({"title":"Tracker","link":"https://example.com/t/1"}])j"},
      {"read_only", R"j({"text":"step 1 passed\nstep 2 failed\n","editable":false})j"},
      {"saved", R"j({"status":"Saved","file":"level = 2\n"})j"},
      {"conflict", R"j({"shown":"level = 3 from disk\n","yours":"level = 4\n","file":"level = 3 from disk\n"})j"},
  });
}

}  // namespace
}  // namespace zenip::web::testing
