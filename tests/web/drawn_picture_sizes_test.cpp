// Pictures that name no size in the text, on pages the pages draw themselves (chosen in
// the page list, and Back to one), in a real browser against a real `zenip server run`
// at 1400x900, 1280x720, 1920x1080, 900x900 and 390x844, each in a new browser that
// kept nothing, the pictures' bytes held back until the drawn page has been read: each
// picture stands with its file's size, as in the page the server draws, and the heading
// under the pictures stays where it first showed once they come.
#include <gtest/gtest.h>

#include <string>

#include "web_harness.hpp"

namespace zenip::web::testing {
namespace {

std::string prose(int paragraph) {
  return "Paragraph " + std::to_string(paragraph) +
         " says what the picture near it shows, long enough to wrap over several lines in a phone's narrow window "
         "and over two in a wide one, as the paragraphs of a guide written for people do.\n\n";
}

// One picture under the first paragraph, a heading under it.
std::string scene() { return "# Scene\n\n" + prose(1) + "![A scene](pictures/scene.png)\n\n## Below the scene\n\n" + prose(2); }

// Several pictures, each under a heading of its own, and a heading under them all.
std::string gallery() {
  std::string text = "# Gallery\n\n" + prose(0);
  const char* pictures[] = {"room-1.png", "wide.png", "room-2.png", "left.png", "room-3.png"};
  int room = 1;
  for (const char* picture : pictures) {
    text += "## Room " + std::to_string(room) + "\n\n" + prose(room) + "![room " + std::to_string(room) + "](pictures/" + picture + ")\n\n";
    ++room;
  }
  text += "## After the gallery\n\n" + prose(9) + prose(10) + prose(11);
  return text;
}

TEST(DrawnPictureSizesInTheBrowser, PicturesThePagesDrawStandWithTheirSizesAndNothingUnderThemMoves) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  WebServer server;
  const auto folder = server.folder("pictures-book");
  zenip::testing::write_text(folder / "index.md", "# Home\n\n" + prose(1));
  zenip::testing::write_text(folder / "1-scene.md", scene());
  zenip::testing::write_text(folder / "2-gallery.md", gallery());
  zenip::testing::write_text(folder / "3-end.md", "# The end\n\n" + prose(1));
  std::filesystem::create_directories(folder / "pictures");
  const auto fixtures = std::filesystem::path(ZENIP_FIXTURES_DIR) / "web";
  std::filesystem::copy_file(fixtures / "pictures" / "scene.png", folder / "pictures" / "scene.png");
  for (const char* name : {"room-1.png", "room-2.png", "room-3.png"})
    std::filesystem::copy_file(fixtures / "pictures" / "scene.png", folder / "pictures" / name);
  std::filesystem::copy_file(fixtures / "own_html" / "wide.png", folder / "pictures" / "wide.png");
  std::filesystem::copy_file(fixtures / "own_html" / "left.png", folder / "pictures" / "left.png");
  const auto book = server.open(folder, "pictures");
  auto seen = run_browser_script("drawn_picture_sizes.mjs", {server.url, book, (build_folder() / "screenshots").string()});
  SCOPED_TRACE(json::to_compact(seen));
  std::vector<StepSeen> cases;
  for (const auto& size : window_sizes) {
    cases.push_back({"chosen_" + size, R"({"sizes":["800x600"],"heading_kept":true,"heading_found":true})"});
    cases.push_back({"gallery_" + size,
                     R"({"sizes":["800x600","800x200","800x600","300x150","800x600"],"heading_kept":true,"heading_found":true})"});
    cases.push_back({"back_" + size, R"({"sizes":["800x600","800x200","800x600","300x150","800x600"],"heading_kept":true,"heading_found":true})"});
  }
  expect_steps(seen, cases);
}

}  // namespace
}  // namespace zenip::web::testing
