// What a reader sees of the reading settings, in a real browser against a real
// `zenip server run`: a book's glossary terms underlined on its other pages with their
// definition (never in code or links, gone with the setting off), pictures from another
// host (a second loopback server that counts what it is asked) never asked for while
// blocked and loaded on a click with `ask`, and the faces, sizes and column width the
// appearance settings choose, the faces from the pages' own assets.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/loopback_http.hpp"
#include "support/scoped.hpp"
#include "web_harness.hpp"

namespace zenip::web::testing {
namespace {

using zenip::testing::http_answer;
using zenip::testing::LoopbackHttp;
using zenip::testing::LoopbackReply;
using zenip::testing::LoopbackRequest;

void write_page(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

TEST(ReadingSettingsInTheBrowser, GlossaryPicturesAndAppearanceAsTheSettingsSay) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  const std::string png = zenip::testing::read_text(std::filesystem::path(ZENIP_FIXTURES_DIR) / "web" / "reading" / "dot.png");
  // Every request but the script's own "/count" is one for a picture of the other host.
  std::atomic<int> asked{0};
  LoopbackHttp pictures([&](const LoopbackRequest& request, LoopbackReply& reply) {
    if (request.target() == "/count") {
      reply.send(http_answer(200, "Content-Type: text/plain\r\n", std::to_string(asked.load())));
      return;
    }
    ++asked;
    reply.send(http_answer(200, "Content-Type: image/png\r\n", png));
  });
  WebServer server;
  write_page(server.home() / "config.toml", "migrated = 1\n[privacy]\nexternal_images = \"block\"\n");
  const auto book = server.folder("book");
  const std::string far = pictures.base();
  write_page(book / "index.md",
        "# Home\n\nEvery slot holds a key; a Platz is a slot too, and a Tastenplatz as well.\n\n"
        "The word `slot` in code and [a slot link](glossary.md) stay plain.\n\nSlotted and unslot are other words.\n");
  write_page(book / "glossary.md",
        "# Glossary\n\n### Slot (Platz, Tastenplatz)\n\nA place that holds one key.\n\n### Keyboard\n\nThe board of keys.\n");
  write_page(book / "pictures.md", "# Pictures\n\nNear: ![near](dot.png)\n\nFar: ![far away](" + far +
                                  "/far.png)\n\n<img alt=\"set\" src=\"dot.png\" srcset=\"" + far +
                                  "/set.png 2x\">\n\n<picture><source srcset=\"" + far + "/source.png\"><img alt=\"inner\" src=\"" +
                                  far + "/inner.png\"></picture>\n");
  std::filesystem::copy_file(std::filesystem::path(ZENIP_FIXTURES_DIR) / "web" / "reading" / "dot.png", book / "dot.png");
  write_page(book / "code.md",
        "# Code\n\n```ts marks=2 note=\"3 total: the sum so far\"\nlet a = 1;\nlet b = 2;\nlet total = a + b;\n```\n\n"
        "See [1] for the second line and [2] for the change.\n\n"
        "```ts diff source=app.ts#L10 marks=11\n const x = 1;\n-const y = 2;\n+const y = 3;\n```\n");
  write_page(book / "diagram.md",
        "# Diagram\n\nSee <https://github.com/o/r/pull/12345678901234567890/files/with/a/very/long/path/that/runs/on> for it.\n\n"
        "```mermaid\nflowchart LR\n  %% legend node #fde8d7 #d9822b: Device\n  %% legend line #d9822b dotted: optional\n  A --> B\n```\n");
  const std::string id = server.open(book, "reading");
  auto seen = run_browser_script("reading_marks.mjs", {server.url, id, far, (build_folder() / "screenshots").string()});
  std::vector<StepSeen> cases = {
      {"blocked", R"({"placeholders":["blocked","blocked","blocked"],"near_loaded":true,"asked":0,"far_images":0})"},
      {"ask", R"({"placeholders":["ask","ask","ask"],"asked_before":0,"loaded":true,"asked_after_click":true})"},
      {"glossary_marks",
       R"({"marked":["slot","Platz","slot","Tastenplatz"],"in_code_or_links":0,"on_the_glossary_page":0})"},
      {"glossary_off", R"({"marks":0,"text":"Every slot holds a key; a Platz is a slot too, and a Tastenplatz as well."})"},
      {"fonts",
       R"({"system":"system-ui","serif":"ui-serif","mono":"\"JetBrains Mono Latin\"","jakarta":"\"Plus Jakarta Sans Latin\"",)"
       R"("jakarta_loaded":true,"fonts_from":["own"],"code":"\"JetBrains Mono Latin\"","code_without_ligatures":["ui-monospace","none"],)"
       R"("other_script":["Plus Jakarta Sans"]})"},
      {"sizes", R"({"small":"14.5px","large":"18px","medium":"16px","narrow":680,"wide":960,"medium_width":780,"chat_large":"16px","slides":"0.15s","slides_reduced":"0s"})"},
      {"theme_switch", R"({"theme":"dark","setting":"dark","back":"light"})"},
      {"theme_switch_twice_quickly", R"({"setting":"light","themes":["light"]})"},
  };
  // The mark lies on its line, numbered through the page; a diff counts by the new lines.
  const std::string code =
      R"({"marks":[{"n":"1","on":"let b = 2;"},{"n":"2","on":"+const y = 3;"}],"note":{"over":"total","marked":true,)"
      R"("shown":{"text":"the sum so far","inside":true,"beside_the_token":true}},)"
      R"("shaded":{"added":1,"removed":1},"lit":true})";
  for (const char* width : {"1400", "900", "390"}) cases.push_back({std::string("code_marks_") + width, code});
  // The legend in its corner, inside the drawn diagram, at every width.
  const std::string legend =
      R"({"labels":["Device","optional"],"swatches":["node","line"],"inside_the_frame":true,"in_the_bottom_left":true})";
  for (const char* width : {"1400", "900", "390"}) cases.push_back({std::string("legend_") + width, legend});
  cases.push_back({"link_without_previews", R"({"states":["asking","plain"],"inside":true})"});
  for (const char* width : {"1400", "900", "390"}) {
    for (const char* scheme : {"light", "dark"}) {
      cases.push_back({std::string("definition_") + width + "_" + scheme,
                       R"({"term":"Slot","definition":"A place that holds one key.","inside":true,"link":"glossary#slot-platz-tastenplatz","framed":true})"});
    }
  }
  expect_steps(seen, cases);
}

TEST(ReadingSettingsInTheBrowser, ADocumentReopensWhereTheReaderLeftIt) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  WebServer server;
  const auto book = server.folder("long");
  std::string long_page = "# Long\n\n<details open>\n<summary>More about it</summary>\n\nThe folded part.\n\n</details>\n\n";
  for (int part = 1; part <= 30; ++part) {
    long_page += "## Part " + std::to_string(part) + "\n\nThe text of part " + std::to_string(part) +
                 ", long enough to take a few lines in a narrow window, and then some more words.\n\n";
  }
  write_page(book / "long.md", long_page);
  write_page(book / "index.md", "# Home\n\nThe start.\n");
  // A numbered page and its sub page ("3a" under "3").
  write_page(book / "03-guide.md", "# Guide\n\nThe guide.\n");
  write_page(book / "03a-child.md", "# Child\n\nA sub page.\n");
  const std::string id = server.open(book, "place");
  auto seen = run_browser_script("reading_place.mjs", {server.url, id, book.string()});
  std::vector<StepSeen> cases = {
      {"fold_kept", R"({"open_at_first":true,"open_after_reload":false})"},
      {"gone_falls_back_to_its_parent", R"({"above":["03-guide"],"opened":"03-guide"})"},
  };
  for (const char* width : {"1400", "900", "390"}) {
    cases.push_back({std::string("reload_") + width,
                     R"({"before":"Part 17","after_reload":"Part 17","reopened":{"path":true,"block":"Part 17"}})"});
    cases.push_back({std::string("reload_beside_a_conversation_") + width,
                     R"({"before":124,"after":{"at":124,"conversation":true}})"});
    cases.push_back({std::string("begun_before_the_place_comes_") + width,
                     R"({"left_open":false,"words":"Begun first.","typing_there":true})"});
  }
  expect_steps(seen, cases);
}

// A reload comes back to the pixel: a heading left scrolled 5 px under the top bar's
// edge, below diagrams, stands there in the first frame with the text (not first at
// the top, then moved once the diagrams are drawn) and once the page is at rest.
TEST(ReadingSettingsInTheBrowser, AReloadComesBackToThePixelInItsFirstFrame) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  WebServer server;
  const auto book = server.folder("long");
  // Diagrams above the place: drawn after the text shows, they grow in place.
  std::string long_page = "# Long\n\n";
  for (int diagram = 1; diagram <= 3; ++diagram) {
    long_page += "```mermaid\nflowchart TD\n  A" + std::to_string(diagram) + "[Start] --> B" + std::to_string(diagram) +
                 "[Middle] --> C" + std::to_string(diagram) + "[End]\n```\n\n";
  }
  for (int part = 1; part <= 30; ++part) {
    long_page += "## Part " + std::to_string(part) + "\n\nThe text of part " + std::to_string(part) +
                 ", long enough to take a few lines in a narrow window, and then some more words.\n\n";
  }
  write_page(book / "long.md", long_page);
  write_page(book / "index.md", "# Home\n\nThe start.\n");
  const std::string id = server.open(book, "pixels");
  auto seen = run_browser_script("reading_pixels.mjs", {server.url, id});
  std::vector<StepSeen> cases;
  for (const char* width : {"1400", "900", "390"}) {
    cases.push_back({std::string("reload_") + width,
                     R"({"left":-5,"first_frame":-5,"at_rest":-5,"shift_at_most_0_05":true})"});
  }
  expect_steps(seen, cases);
}

}  // namespace
}  // namespace zenip::web::testing
