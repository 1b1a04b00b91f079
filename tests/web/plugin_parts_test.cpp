// The parts of a plugin's drawing in a real browser against a real `zenip server run`,
// at 1400, 900 and 390 px: a click on an element carrying `data-zenip-part` starts a
// conversation on that part, its thread's number stands on the part, and a thread on a
// part the drawing does not show stands beside the block with the part's name.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cards_plugin.hpp"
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

}  // namespace
}  // namespace zenip::web::testing
