// A book's plugin block in a real browser against a real `zenip server run`: the block
// waits for trust and names the folder; "Trust this folder" lets the plugin's server
// half draw it, its browser half mount into it with the parts to comment on, and its
// style sheet stay inside the block; Settings › Plugins lists the plugins and trusts a
// folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "cards_plugin.hpp"
#include "web_harness.hpp"

namespace zenip::web::testing {
namespace {

void write_book(const std::filesystem::path& book) {
  CardsPlugin cards;
  cards.style = ".cards-card { outline: 3px solid rgb(1, 2, 3); }\n";
  write_cards_plugin(book, cards);
  std::ofstream(book / "index.md") << "# Cards\n\n```cards\nengine: one task\nrenderer: draws\n```\n";
}

TEST(PluginsInTheBrowser, ABookPluginDrawsOnceItsFolderIsTrusted) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  WebServer server;
  auto book_folder = server.folder("book");
  write_book(book_folder);
  const std::string book = server.open(book_folder, "fixture");
  auto seen = run_browser_script("plugins.mjs", {server.url, book});
  expect_steps(seen, {
      {"asks_trust", R"j({"button":"Trust this folder","folder":")j" + book_folder.string() + R"j("})j"},
      {"trusted", R"j({"outline":"rgb(1, 2, 3) solid 3px","outside":"","parts":["engine","renderer"]})j"},
  });
}

// Settings › Plugins: the plugins listed by origin, and a folder trusted there lets the
// plugins of the books in it run.
TEST(PluginsInTheBrowser, SettingsListsPluginsAndTrustsAFolder) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  WebServer server;
  auto book_folder = server.folder("book");
  write_book(book_folder);
  const std::string book = server.open(book_folder, "fixture");
  auto seen = run_browser_script("settings_plugins.mjs", {server.url, book, book_folder.string()});
  expect_steps(seen, {
      {"the_plugins_tab",
       R"j({"current":"integrations","settings":["plugins.book","plugins.trusted"],"origins":["builtin"],"queue":true})j"},
      {"an_empty_folder_is_refused", R"j("name the folder to trust")j"},
      {"the_books_folder_trusted", "\"" + book_folder.string() + "\""},
      {"its_plugin_draws_without_asking", R"j({"asks":false})j"},
  });
}

}  // namespace
}  // namespace zenip::web::testing
