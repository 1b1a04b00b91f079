// The keyboard shortcuts of the pages in a real browser against a real `zenip server
// run`: each key pressed as the human would, with its default or the one config.toml
// sets, and its effect read back from the page, the clipboard and the files; then
// shortcuts recorded on the settings page, with each refusal.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/json.hpp"
#include "core/process.hpp"
#include "review/review_fixture.hpp"
#include "web_harness.hpp"

namespace zenip::web::testing {
namespace {

// Makes the folders above the file first, because an ofstream creates a file but not its folders.
// A file already at the path is replaced whole. The stream is a temporary that closes at the end
// of its statement, so the text is written out before the caller goes on.
void write(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

TEST(ShortcutsInTheBrowser, EachKeyDoesItsActionAndTheSettingsPageRecordsKeys) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  // Declared before the server, so it is destroyed after it. The review steps expect places in
  // notes.md and src/app.txt, which none of the writes below make.
  zenip::testing::ReviewRepo repo;
  WebServer server;
  // One key set in the file, one set empty (the pages' default then holds).
  write(server.home() / "config.toml", "[shortcuts]\nreopen_tab = \"Ctrl+Alt+KeyR\"\nhide_ui = \"\"\n");
  auto book_folder = server.folder("book");
  write(book_folder / "index.md", "# Work\n\nThe work.\n");
  // The turn_into steps work on these two paragraphs: "First words." is the text each block kind
  // is expected to wrap, and turn_into_heading_saved expects the second one saved as "## Second
  // words." with the first unchanged. New wording here needs the same change in those steps.
  write(book_folder / "guide" / "setup.md", "# Setup\n\nFirst words.\n\nSecond words.\n");
  // Lies two folders down so that reveal_page has two to open, guide and guide/deep, which is its
  // "open":[true,true].
  write(book_folder / "guide" / "deep" / "usage.md", "# Usage\n\nHow to use it.\n");
  // The returned text is the book's part of its addresses, as in "/d/" + book. Both books are
  // opened with "work", and reopen_tab expects them as neighbouring tabs, "Book" and "Notes"; the
  // first is not named by its heading, "Work".
  const std::string book = server.open(book_folder, "work");
  auto notes_folder = server.folder("notes");
  write(notes_folder / "index.md", "# Notes\n\nNoted.\n");
  const std::string notes = server.open(notes_folder, "work");

  // The review is opened by the real command, run inside the repository and with ZENIP_HOME set to
  // the server's home so that both use the same files.
  process::Command review;
  review.argv = {ZENIP_BINARY, "review", "open", book};
  review.env["ZENIP_HOME"] = server.home().string();
  review.cwd = repo.repo;
  auto opened = process::run(review);
  // Stops here if the review did not open, with both outputs as the reason, instead of letting the
  // review steps fail later.
  ASSERT_TRUE(opened.success()) << opened.stderr_text << opened.stdout_text;

  auto seen = run_browser_script("shortcuts.mjs", {server.url, book, notes, book_folder.string(), (server.home() / "config.toml").string()});
  const std::string at_book = "/d/" + book;
  // Addresses are spliced in because they are known only at run time. The copied block link is
  // expected to end at "#", so the block's own id is not compared. The last step expects
  // Ctrl+Alt+KeyJ for reopen_tab, in place of the Ctrl+Alt+KeyR written to config.toml at the
  // start.
  expect_steps(seen, {
      {"reopen_tab", R"({"closed":"/d/)" + notes + R"(","default_key":"/d/)" + notes + R"(","reopened":")" + at_book +
                         R"(/p/guide/setup","tabs":["Book","Notes"],"selected":"Book"})"},
      {"reveal_page", R"({"open":[true,true],"lit":true,"current":"guide/deep/usage"})"},
      {"reveal_page_narrow", R"([{"drawer":"open","lit":true},{"drawer":"open","lit":true}])"},
      {"copy_block_link", R"({"same_block":true,"link":")" + server.url + at_book + R"(/p/guide/setup#"})"},
      {"copy_block_link_in_the_editor", "true"},
      {"turn_into", R"({"turn_into_text":"First words.","turn_into_heading_1":"# First words.",)"
                    R"("turn_into_heading_2":"## First words.","turn_into_heading_3":"### First words.",)"
                    R"("turn_into_task":"- [ ] First words.","turn_into_bullet":"- First words.",)"
                    R"("turn_into_numbered":"1. First words.",)"
                    R"("turn_into_toggle":"<details>\n<summary>First words.</summary>\n\n</details>",)"
                    R"("turn_into_code":"```\nFirst words.\n```"})"},
      {"turn_into_edges", R"(["# Task words","code line","- two lines\n\nafter","Para one.\n\n1. Head","## Fold\n\nInside."])"},
      {"turn_into_heading_saved", R"("# Setup\n\nFirst words.\n\n## Second words.\n")"},
      {"turn_into_page", R"({"linked":true,"saved":true})"},
      {"hide_ui", R"({"hidden":[false,false],"shown":[true,true]})"},
      {"move_page", R"({"dialog":true,"moved":true})"},
      {"review_places", R"({"next":"notes.md:1","next_again":"src/app.txt:10","previous":"notes.md:1","book_page_kept":true})"},
      {"review_find_file", R"({"focused":true,"choices":["src/app.txt"],"opened":"src/app.txt"})"},
      {"focus_keys_while_the_flag_is_off", R"({"focus":null,"switch":false})"},
      {"focus_views", R"({"code":{"focus":"code","conversation_shown":false,"page_list_shown":false},)"
                      R"("conversation":"conversation","all":null,"pressed":"true"})"},
      {"focus_kept_1400", R"({"focus":"code","pressed":"true"})"},
      {"focus_kept_900", R"({"focus":"conversation","pressed":"true"})"},
      {"focus_kept_390", R"({"focus":"code","pressed":"true"})"},
      {"record_refusals", R"({"no_modifier":"Hold Cmd or Ctrl with the key.",)"
                          R"("fixed":"Ctrl+Tab is a fixed shortcut of the pages.",)"
                          R"("taken":"Alt+Cmd+KeyL already does “Show in the page list”.",)"
                          R"("review_with_modifier":"This key acts outside text fields: press a single key, without Ctrl, Alt, Shift or Cmd."})"},
      {"recorded", R"({"reopen_tab":"Ctrl+Alt+KeyJ","review_next":"KeyJ","in_file":true})"},
  });
}

}  // namespace
}  // namespace zenip::web::testing
