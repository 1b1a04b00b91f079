// The page editor's "/" menu in a real browser against a real `zenip server run`, at
// 1400, 900 and 390 px: a "/" on an empty line offers the system's blocks and the
// book plugin's block with its title, summary and usage, the plugin draws its example
// beside the list, the words after "/" narrow the list, and Enter writes the chosen
// block into the page.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cards_plugin.hpp"
#include "web_harness.hpp"

namespace zenip::web::testing {
namespace {

void write_menu_book(const std::filesystem::path& book) {
  CardsPlugin cards;
  cards.manifest_extra =
      "\n[[blocks]]\nfence = \"cards\"\ntitle = \"Cards\"\n"
      "summary = \"Parts of a system side by side\"\n"
      "usage = \"One card per part, each with what it does. Comments go on single cards.\"\n"
      "example = \"\"\"\nengine: one task\nrenderer: draws\n\"\"\"\n";
  write_cards_plugin(book, cards);
  for (const char* width : {"1400", "900", "390"}) std::ofstream(book / ("at-" + std::string(width) + ".md")) << "# Cards\n\nThe parts.\n";
}

TEST(BlockMenuInTheBrowser, SlashOffersBlocksWithThePluginsPreviewAndInsertsTheChosenOne) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  WebServer server;
  const auto book_folder = server.folder("book");
  write_menu_book(book_folder);
  const std::string book = server.open(book_folder, "blocks");
  auto seen = run_browser_script("block_menu.mjs", {server.url, book, book_folder.string(),
                                                    (build_folder() / "screenshots").string()});
  std::vector<StepSeen> cases;
  for (const char* width : {"1400", "900", "390"}) {
    const std::string w = width;
    cases.push_back({"offered_" + w,
                     R"j({"first":"Heading 1","plugin":{"title":"Cards","summary":"Parts of a system side by side"},"count":12})j"});
    cases.push_back({"previewed_" + w,
                     R"j({"usage":"One card per part, each with what it does. Comments go on single cards.","cards":["engine","renderer"]})j"});
    cases.push_back({"narrowed_" + w, R"j(["Cards"])j"});
    cases.push_back({"inserted_" + w,
                     R"j({"menu":false,"text":"# Cards\n\nThe parts.\n\n```cards\nengine: one task\nrenderer: draws\n```","caret_line":"engine: one task"})j"});
    cases.push_back({"in_code_" + w, "false"});
    cases.push_back({"saved_" + w, R"j({"drawn":["engine","renderer"]})j"});
  }
  expect_steps(seen, cases);
}

}  // namespace
}  // namespace zenip::web::testing
