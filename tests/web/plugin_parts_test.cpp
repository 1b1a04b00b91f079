// The parts of a plugin's drawing in a real browser against a real `zenip server run`,
// at 1400, 900 and 390 px: a click on an element carrying `data-zenip-part` starts a
// conversation on that part, its thread's number stands on the part, and a thread on a
// part the drawing does not show stands beside the block with the part's name. In an
// SVG picture the plugin draws, a part named by its "id" and a text in no marked group
// are parts too, by click and by keyboard, as the picture's outline names them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cards_plugin.hpp"
#include "support/loopback_http.hpp"
#include "web_harness.hpp"

namespace zenip::web::testing {
namespace {

void write_parts_book(const std::filesystem::path& book) {
  CardsPlugin cards;
  cards.card_text = "item.label + ': ' + item.value";
  write_cards_plugin(book, cards);
  for (const char* width : {"1400", "900", "390"}) {
    std::ofstream(book / ("at-" + std::string(width) + ".md")) << "# Parts\n\n```cards\nengine: one task\nrenderer: draws\n```\n";
  }
}

TEST(PluginPartsInTheBrowser, APartIsCommentedOnAndItsThreadsStandOnItOrBesideTheBlock) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  WebServer server;
  const auto book_folder = server.folder("book");
  write_parts_book(book_folder);
  const std::string book = server.open(book_folder, "parts");
  auto seen = run_browser_script("plugin_parts.mjs", {server.url, book, book_folder.string(),
                                                      (build_folder() / "screenshots").string()});
  std::vector<StepSeen> cases;
  for (const char* width : {"1400", "900", "390"}) {
    const std::string w = width;
    cases.push_back({"clickable_" + w, R"j({"role":"button","keyboard":"0","label":"Comment on engine"})j"});
    cases.push_back({"commented_" + w,
                     R"j({"heading":"New conversation on part engine","part":"engine","badge":true,"others":0})j"});
    cases.push_back({"not_drawn_" + w, R"j({"beside":["storage"],"badge":true})j"});
    cases.push_back({"badge_opens_" + w, R"j(true)j"});
  }
  expect_steps(seen, cases);
}

// A plugin whose server half draws the block's picture as it is written (the stand-in's
// "svg"), with no browser half.
void write_pictures_plugin(const std::filesystem::path& book) {
  const auto plugin = book / "tools" / "pictures";
  std::filesystem::create_directories(plugin);
  std::ofstream(book / "zenip.toml") << "plugins = [\"tools/pictures\"]\n";
  std::ofstream(plugin / "zenip-plugin.toml")
      << "id = \"pictures\"\nfences = [\"pictures\"]\n[server]\ncommand = [\"/usr/bin/python3\", \""
      << (std::filesystem::path(ZENIP_FAKES_DIR) / "plugin" / "stand-in.py").string() << "\"]\n";
}

void write_pictures_book(const std::filesystem::path& book) {
  write_pictures_plugin(book);
  for (const char* width : {"1400", "900", "390"}) {
    std::ofstream(book / ("at-" + std::string(width) + ".md"))
        << "# Pictures\n\n```pictures\nsvg\n"
           "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"360\" height=\"120\" viewBox=\"0 0 360 120\">"
           "<g data-zenip-part=\"idle\"><rect x=\"10\" y=\"30\" width=\"90\" height=\"50\" fill=\"#dde8ff\"/>"
           "<text x=\"55\" y=\"60\" text-anchor=\"middle\">Idle</text></g>"
           "<rect id=\"busy\" x=\"130\" y=\"30\" width=\"90\" height=\"50\" fill=\"#dde8ff\"><title>Busy</title></rect>"
           "<text x=\"290\" y=\"60\" text-anchor=\"middle\">Done</text></svg>\n```\n";
  }
}

TEST(PluginPartsInTheBrowser, AnIdAndAFreeTextOfAPluginsPictureAreItsPartsToo) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  WebServer server;
  const auto book_folder = server.folder("book");
  write_pictures_book(book_folder);
  const std::string book = server.open(book_folder, "pictures");
  auto seen = run_browser_script("plugin_picture_parts.mjs", {server.url, book, book_folder.string(),
                                                              (build_folder() / "screenshots").string()});
  std::vector<StepSeen> cases;
  for (const std::string width : {"1400", "900", "390"}) {
    cases.push_back({"parts_" + width,
                     R"j(["g button 0 Comment on Idle","rect button 0 Comment on Busy","text button 0 Comment on Done"])j"});
    cases.push_back({"id_part_" + width, R"j({"heading":"New conversation on part Busy","part":"busy","marked":true})j"});
    cases.push_back({"text_part_" + width, R"j({"heading":"New conversation on part Done","part":"text:Done","marked":true})j"});
    cases.push_back({"by_keyboard_" + width, R"j("New conversation on part Idle")j"});
  }
  expect_steps(seen, cases);
}

// A plugin's picture whose style sheet imports a sheet from another host, paints with a
// picture from it and fills every rect: it styles the picture alone, and nothing of it
// is fetched, with pictures of other hosts let load (the reader's default). Its part
// still takes the human's click.
TEST(PluginPartsInTheBrowser, APluginsPictureStylesItselfAloneAndFetchesNothing) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  zenip::testing::LoopbackHttp elsewhere([](const zenip::testing::LoopbackRequest&, zenip::testing::LoopbackReply& reply) {
    reply.send(zenip::testing::http_answer(200, "Content-Type: text/css\r\n", "rect { stroke: blue }"));
  });
  WebServer server;
  const auto book_folder = server.folder("book");
  write_pictures_plugin(book_folder);
  const std::vector<std::string> widths = {"1400", "1280", "900", "390"};
  for (const auto& width : widths) {
    std::ofstream(book_folder / ("at-" + width + ".md"))
        << "# Styled\n\n```pictures\nsvg\n"
           "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"240\" height=\"100\" viewBox=\"0 0 240 100\"><style>"
           "@import url(" << elsewhere.base() << "/imported.css); "
           "rect { fill: rgb(200, 30, 30); } .far { fill: url(" << elsewhere.base() << "/paint.svg#p); }"
           "</style><rect id=\"box\" x=\"10\" y=\"10\" width=\"140\" height=\"80\"/>"
           "<rect class=\"far\" x=\"170\" y=\"10\" width=\"60\" height=\"80\"/></svg>\n```\n";
  }
  const std::string book = server.open(book_folder, "styled");
  auto seen = run_browser_script("plugin_picture_alone.mjs", {server.url, book, book_folder.string(),
                                                              (build_folder() / "screenshots").string(), elsewhere.base()});
  std::vector<StepSeen> cases;
  for (const auto& width : widths) {
    cases.push_back({"alone_" + width,
                     R"j({"own_fill":"rgb(200, 30, 30)","outside_fill":"rgb(0, 170, 0)","page_styles":[],"fetched":[],"hit":true,"heading":"New conversation on part box"})j"});
  }
  expect_steps(seen, cases);
  std::vector<std::string> asked;
  for (const auto& request : elsewhere.requests()) asked.push_back(request.target());
  EXPECT_EQ(asked, std::vector<std::string>{});
}

}  // namespace
}  // namespace zenip::web::testing
