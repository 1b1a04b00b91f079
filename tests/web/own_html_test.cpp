// A book's own HTML, anchors and diagrams in a real browser against a real `zenip
// server run`, at 1400, 900 and 390 px in light and dark: what the HTML says about a
// picture's size and place is shown, a table of pictures stands side by side, scripts
// and handlers do nothing, anchors land below the top bar, diagram labels read on the
// author's fills, and a wide diagram keeps readable words and scrolls. On a phone, the
// text starts near the top and a finger can comment on a block and on selected words.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/scoped.hpp"
#include "web_harness.hpp"

namespace zenip::web::testing {
namespace {

TEST(OwnHtmlInTheBrowser, PicturesAnchorsAndDiagramsReadAsWritten) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  WebServer server;
  const auto folder = server.folder("own_html");
  std::filesystem::copy(std::filesystem::path(ZENIP_FIXTURES_DIR) / "web" / "own_html", folder,
                        std::filesystem::copy_options::recursive);
  const std::string book = server.open(folder, "own_html");
  const auto shots = build_folder() / "screenshots";
  std::filesystem::create_directories(shots);
  auto seen = run_browser_script("own_html.mjs", {server.url, book, shots.string()});
  std::vector<StepSeen> cases;
  for (const char* width : {"1400", "900", "390"}) {
    for (const char* scheme : {"light", "dark"}) {
      const std::string at = std::string(width) + "_" + scheme;
      cases.push_back({"pictures_" + at,
                       R"({"half_by_attribute":true,"half_by_style":true,"centred_by_align":true,"centred_by_style":true,)"
                       R"("side_by_side":true,"ran":false,"after_the_table":true})"});
      cases.push_back({"anchors_" + at, R"({"a_id":true,"span_id":true,"heading":true,"a_name":true})"});
      cases.push_back({"diagrams_" + at,
                       R"({"labels":4,"faint":[],"covered":[],"words_readable":true,"scrolls_if_wider":true,"within_the_page":true})"});
    }
  }
  cases.push_back({"block_inside_the_html_takes_comments", R"("this image")"});
  expect_steps(seen, cases);
}

// Raw HTML of a page passes nothing that runs, and none of the marks the pages find
// their own places and controls by, whatever element holds it; a data attribute of the
// page's own stays.
TEST(OwnHtmlInTheBrowser, RawHtmlRunsNothingAndTakesNoMarkOfThePages) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  WebServer server;
  const auto folder = server.folder("raw_marks");
  zenip::testing::write_text(folder / "index.md",
                             "# Raw\n\nA picture <svg><script>window.__pwn=8</script></svg> and after the picture.\n\n"
                             "<my-element data-block=\"raw4/1\" class=\"zc-toggle note\">custom</my-element>\n\n"
                             "<div data-a=\"b\">kept</div>\n");
  const std::string book = server.open(folder, "raw_marks");
  const auto shots = build_folder() / "screenshots";
  std::filesystem::create_directories(shots);
  auto seen = run_browser_script("raw_html_marks.mjs", {server.url, book, shots.string()});
  std::vector<StepSeen> cases;
  for (const char* size : {"1400x900", "1280x720", "1920x1080", "900x900", "390x844"}) {
    cases.push_back({std::string("raw_html_") + size,
                     R"({"script_text_shown":false,"script_ran":false,"text_after":true,"custom_text":"custom",)"
                     R"("custom_block":false,"custom_class":"note","blocks_named_raw":0,"toggles_in_content":0,)"
                     R"("data_kept":"kept"})"});
  }
  expect_steps(seen, cases);
}

TEST(PhoneReadingInTheBrowser, TextNearTheTopAndCommentsByTouch) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  WebServer server;
  const auto folder = server.folder("own_html");
  std::filesystem::copy(std::filesystem::path(ZENIP_FIXTURES_DIR) / "web" / "own_html", folder,
                        std::filesystem::copy_options::recursive);
  const std::string book = server.open(folder, "own_html");
  const auto shots = build_folder() / "screenshots";
  std::filesystem::create_directories(shots);
  auto seen = run_browser_script("phone_reading.mjs", {server.url, book, shots.string()});
  std::vector<StepSeen> cases;
  for (const char* scheme : {"light", "dark"}) {
    const std::string s = scheme;
    cases.push_back({"text_near_the_top_" + s, R"({"above_300":true,"steps_folded":true})"});
    cases.push_back({"menu_brings_the_steps_" + s, R"({"brief":true,"close":true,"edit":true,"move":true,"add_property":true})"});
    cases.push_back({"tap_gives_a_comment_target_" + s, R"({"big_enough":true,"inside":true,"place":"this paragraph"})"});
    cases.push_back({"selected_words_offer_comment_" + s, R"({"said":"Comment","big_enough":true})"});
  }
  const std::string unfolded = R"({"menu":false,"brief":true,"move":true,"add_property":true})";
  cases.push_back({"nothing_folded_900", unfolded});
  cases.push_back({"nothing_folded_1400", unfolded});
  expect_steps(seen, cases);
}

}  // namespace
}  // namespace zenip::web::testing
