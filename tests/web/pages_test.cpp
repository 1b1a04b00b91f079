// A person makes pages with "+", takes one back with the undo key, makes a sub page of
// selected words, applies a template, archives, deletes (seeing what goes with the page
// first), undoes the delete, restores and walks folders to link a file, in a real
// browser against a real `zenip server run`. The Trash lies in a temporary HOME.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/json.hpp"
#include "support/scoped.hpp"
#include "web_harness.hpp"

namespace zenip::web::testing {
namespace {

TEST(PagesInTheBrowser, MakeArchiveDeleteUndoRestore) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  zenip::testing::TempDir home;
  zenip::testing::ScopedEnv home_env("HOME", home.path().string());
  zenip::testing::ScopedEnv data_env("XDG_DATA_HOME", nullptr);
  WebServer server;
  auto book_folder = server.fixture_book();
  zenip::testing::write_text(book_folder / "templates" / "meeting.md", "## Agenda\n\nAgenda for {{title}}\n");
  const std::string book = server.open(book_folder, "pages");

  const auto shots = build_folder() / "screenshots";
  std::filesystem::create_directories(shots);
  auto seen = run_browser_script("pages.mjs", {server.url, book, book_folder.string(), shots.string()});
  const std::string at = "/d/" + book;
  const std::vector<StepSeen> cases = {
      {"plus_on_the_book", R"({"path":")" + at + R"(/p/untitled","heading":"Untitled","file":"# Untitled\n"})"},
      {"undo_key_takes_it_back", R"({"path":")" + at + R"(/p/index","file":false,"notice":"The new page went to the trash.","undo":true})"},
      {"plus_on_a_folder", R"(")" + at + R"(/p/guide/untitled")"},
      {"plus_on_the_open_page", R"({"path":")" + at + R"(/p/guide/untitled-2","file":"---\nparent: setup.md\n---\n\n# Untitled\n"})"},
      {"selection_stays_when_another_page_changes",
       R"([{"selected":"Reading pages one after the other.","step":true},{"selected":"Reading pages one after the other.","step":true},)"
       R"({"selected":"Reading pages one after the other.","step":true}])"},
      {"sub_page_of_selected_words", R"({"heading":"Reading pages one after the other.","quote":"\nReading pages one after the other.\nUsage\n","linked":true})"},
      {"apply_template", R"(["Agenda"])"},
      {"archive", R"(["Usage","Reading pages one after the other."])"},
      {"archive_stays_open_when_drawn_again", "[true,true,true]"},
      {"menu_stays_open_when_drawn_again", R"([{"open":true,"focused":true},{"open":true,"focused":true},{"open":true,"focused":true}])"},
      {"delete_shows_the_facts_then_undo", R"({"facts":"Usage goes to the trash with 1 sub page.","notice":"Deleted Usage.","back":true})"},
      {"restore", R"(")" + at + R"(/p/guide/usage")"},
      {"link_a_file_walks_folders", R"({"top":true,"folders":["guide/","reference/","templates/"],"inside":["reading-pages-one-after-the-other.md","setup.md"],"in_book":"true"})"},
  };
  expect_steps(seen, cases);
}

}  // namespace
}  // namespace zenip::web::testing
