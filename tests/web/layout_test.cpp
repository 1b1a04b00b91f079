// The page's layout in a real browser against a real `zenip server run`: pictures
// written as raw HTML in a sub folder load, a 3000 px picture, a 60-row table and a long
// code line stay inside the window at 1400, 900 and 390 px, the navigation is a drawer
// at 600 px, and the parts of sequence, class and state diagrams take comments that the
// command line lists with their part keys. Screenshots go to build/screenshots/.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/json.hpp"
#include "web_harness.hpp"

namespace zenip::web::testing {
namespace {

TEST(LayoutInTheBrowser, PicturesFitNarrowWindowsGetADrawerAndDiagramPartsTakeComments) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  WebServer server;
  const auto book_folder = server.folder("layout");
  std::filesystem::copy(std::filesystem::path(ZENIP_FIXTURES_DIR) / "web" / "layout" / "book", book_folder,
                        std::filesystem::copy_options::recursive);
  const std::string book = server.open(book_folder, "layout");

  auto seen = run_browser_script("layout.mjs", {server.url, book, ZENIP_BINARY, server.home().string(),
                                                (build_folder() / "screenshots").string()});
  const std::string fits =
      R"({"pictures":3,"all_loaded":true,"page_scrolls_sideways":false,"sticking_out":[],"wide_picture_fits":true,)"
      R"("wide_picture_in_proportion":true,"table_scrolls_itself":true,"code_scrolls_itself":true})";
  const std::vector<StepSeen> cases = {
      {"fits_1400", fits},
      {"fits_900", fits},
      {"fits_390", fits},
      {"raw_html_pictures", R"(["/api/file/<id>/_assets/figure.svg","/api/file/<id>/_assets/dot.png"])"},
      {"code_options", R"({"class":"language-rust,ignore","coloured":true})"},
      {"drawer_600", R"({"heading_on_first_screen":true,"contents_folded":true,"closed_at_first":true,)"
                     R"("opened_by_button":true,"closed_by_escape":true,"opened_by_g":true,"focused":"Pictures",)"
                     R"("closed_by_choice":true,"path":"/p/diagrams"})"},
      {"screenshots_reading", "true"},
      {"diagram_parts", R"({"message":{"type":"edge","from":"Client","to":"Server"},"class":{"type":"node","key":"Book"},)"
                        R"("state":{"type":"node","key":"Review"},"transition":{"type":"edge","from":"Draft","to":"Review"},)"
                        R"("marks":4,"marks_at_least_16px":true})"},
      {"panel_1400", R"({"text_column":true,"live_visible":true,"styled_buttons":true,"page_scrolls_sideways":false})"},
      {"screenshots_panel", "true"},
  };
  expect_steps(seen, cases);
  for (const char* name : {"reading-1400", "reading-600", "panel-1400", "panel-600"}) {
    for (const char* scheme : {"light", "dark"}) {
      EXPECT_TRUE(std::filesystem::exists(build_folder() / "screenshots" / (std::string(name) + "-" + scheme + ".png")));
    }
  }
}

}  // namespace
}  // namespace zenip::web::testing
