// The parts of a plugin's drawing in a real browser against a real `zenip server run`,
// at 1400, 900 and 390 px: a click on an element carrying `data-zenip-part` starts a
// conversation on that part, its thread's number stands on the part, and a thread on a
// part the drawing does not show stands beside the block with the part's name.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "web_harness.hpp"

namespace zenip::web::testing {
namespace {

void write_parts_book(const std::filesystem::path& book) {
  const auto plugin = book / "tools" / "cards";
  std::filesystem::create_directories(plugin);
  std::ofstream(book / "zenip.toml") << "plugins = [\"tools/cards\"]\n";
  for (const char* width : {"1400", "900", "390"}) {
    std::ofstream(book / ("at-" + std::string(width) + ".md")) << "# Parts\n\n```cards\nengine: one task\nrenderer: draws\n```\n";
  }
  std::ofstream(plugin / "zenip-plugin.toml")
      << "id = \"cards\"\nfences = [\"cards\"]\n[server]\ncommand = [\"/usr/bin/python3\", \""
      << (std::filesystem::path(ZENIP_FAKES_DIR) / "plugin" / "stand-in.py").string()
      << "\"]\n[browser]\nmodule = \"browser.js\"\n";
  std::ofstream(plugin / "browser.js")
      << "export function mount(host, block) {\n"
         "  const list = document.createElement('div');\n"
         "  list.className = 'cards-mounted';\n"
         "  for (const item of block.data.items) {\n"
         "    const card = document.createElement('div');\n"
         "    card.className = 'cards-card';\n"
         "    card.setAttribute('data-zenip-part', item.key);\n"
         "    card.textContent = item.label + ': ' + item.value;\n"
         "    list.append(card);\n"
         "  }\n"
         "  host.replaceChildren(list);\n"
         "  return { update() {} };\n"
         "}\n";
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
