// A person drags pages and folders in the page list, takes a move back, sees a refused
// move's message, renames a page in place and its file after seeing what follows,
// pins favourites (a folder among them) and orders them by drag, and the address follows a move made
// elsewhere, in a real browser against a real `zenip server run`.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/json.hpp"
#include "support/scoped.hpp"
#include "web_harness.hpp"

namespace zenip::web::testing {
namespace {

TEST(PageMovesInTheBrowser, DragUndoRenameFavourites) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  zenip::testing::TempDir home;
  zenip::testing::ScopedEnv home_env("HOME", home.path().string());
  WebServer server;
  auto book_folder = server.fixture_book();
  zenip::testing::write_text(book_folder / "guide" / "step.md", "---\nparent: setup.md\n---\n# Step\n");
  const std::string book = server.open(book_folder, "moves");

  auto seen = run_browser_script("page_moves.mjs", {server.url, book, book_folder.string()});
  const std::string at = "/d/" + book;
  const std::vector<StepSeen> cases = {
      {"drag_a_page_into_a_folder", R"({"moved":true,"notice":"Moved Usage to reference."})"},
      {"undo_the_move", "true"},
      {"drag_a_page_before_a_page", R"(["guide/usage","guide/setup","guide/step"])"},
      {"drag_a_folder_before_a_page", R"({"book_file":true,"index":true})"},
      {"a_refused_move_shows_the_message", R"("a page cannot go under itself")"},
      {"rename_in_place",
       R"({"title":"# Getting started","kept":{"value":"Getting","focused":true},"halfTypedSaved":false})"},
      {"rename_file_shows_what_follows",
       R"({"follows":"Getting started: 1 link from Welcome will follow the new name.","path":")" + at +
           R"(/p/guide/start","link":true})"},
      {"star_and_order_favourites", R"(["index","guide/start"])"},
      {"a_pinned_folder_in_the_favourites",
       R"({"rows":["index","guide/start","guide/"],"title":"Guide","path":")" + at + R"(/p/guide/usage"})"},
      {"the_address_follows_a_move_made_elsewhere", R"({"path":")" + at + R"(/p/reference/start","reloaded":false})"},
  };
  expect_steps(seen, cases);
}

TEST(PageMovesInTheBrowser, NothingIsAskedByAnOldNameAfterMoves) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  WebServer server;
  const auto fixture = server.fixture_book();
  std::vector<std::string> arguments = {server.url};
  std::vector<std::string> folders;
  for (const std::string width : {"1400", "900", "390", "told-late"}) {
    const auto book = server.folder("moved-" + width);
    std::filesystem::copy(fixture, book, std::filesystem::copy_options::recursive);
    arguments.push_back(server.open(book, "moved-" + width));
    folders.push_back(book.string());
  }
  arguments.insert(arguments.end(), folders.begin(), folders.end());
  auto seen = run_browser_script("moved_pages.mjs", arguments);
  std::vector<StepSeen> cases;
  for (const std::string width : {"1400", "900", "390"}) {
    cases.push_back({"quiet_after_moves_" + width, R"({"path":"guide/reference/diagrams","refused":[],"errors":[],"shown":"the book has no page `guide/reference/diagrams`"})"});
  }
  // The word of the new key and the move's answer held back until the page has read
  // the outline that no longer lists the old key: the page stays shown meanwhile.
  cases.push_back({"quiet_while_a_move_is_told_late",
                   R"({"kept":"guide/usage","told":1,"path":"reference/usage","refused":[],"errors":[]})"});
  expect_steps(seen, cases);
}

}  // namespace
}  // namespace zenip::web::testing
