// A conversation an agent started on marks of a picture (`--block --region` through the
// real command line), in a real browser against a real `zenip server run` at 1400, 900
// and 390 px: once the picture's file is replaced by another picture, the reference and
// the mark on the picture say the place changed since it was marked, live, on the pages
// already open, which draw the new picture.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/process.hpp"
#include "web_harness.hpp"

namespace zenip::web::testing {
namespace {

TEST(ChangedPlacesInTheBrowser, AReplacedPictureShowsItsMarksChangedSince) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  WebServer server;
  const auto fixtures = std::filesystem::path(ZENIP_FIXTURES_DIR) / "web";
  const auto book_folder = server.folder("audit");
  std::filesystem::create_directories(book_folder);
  std::filesystem::copy_file(fixtures / "comments" / "book" / "map.png", book_folder / "home.png");
  zenip::testing::write_text(book_folder / "index.md", "# Audit home\n\n![The home screen](home.png)\n");
  const std::string book = server.open(book_folder, "audit");

  process::Command add;
  add.argv = {ZENIP_BINARY, "comment", "add", book, "The button is cut off [1].", "--page", "index",
              "--block", "audit-home/1", "--region", "0.1,0.2,0.3,0.3"};
  add.env["ZENIP_HOME"] = server.home().string();
  auto added = process::run(add);
  ASSERT_TRUE(added.success()) << added.stderr_text << added.stdout_text;

  auto seen = run_browser_script("changed_places.mjs", {server.url, book, "c1", (book_folder / "home.png").string(),
                                                        (fixtures / "own_html" / "wide.png").string(),
                                                        (build_folder() / "screenshots").string()});
  std::vector<StepSeen> expected;
  for (const std::string width : {"1400", "900", "390"}) {
    expected.push_back({"before_" + width, R"j({"chip":"[1] Audit home · a place in the picture","mark":"Conversation 1","dashed":false,"picture_width":200})j"});
  }
  for (const std::string width : {"1400", "900", "390"}) {
    expected.push_back({"after_" + width, R"j({"chip":"[1] Audit home · a place in the picture · changed since it was marked",)j"
                                          R"j("mark":"Conversation 1, changed since it was marked","dashed":true,"picture_width":800,)j"
                                          R"j("note":"Conversation 1 · changed since it was marked","note_in_view":true})j"});
  }
  expect_steps(seen, expected);
}

}  // namespace
}  // namespace zenip::web::testing
