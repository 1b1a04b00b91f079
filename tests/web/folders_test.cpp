// A person makes, renames, moves, drags, archives, restores and deletes folders in the
// page list and takes steps back, in a real browser against a real `zenip server run`.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/scoped.hpp"
#include "web_harness.hpp"

namespace zenip::web::testing {
namespace {

TEST(FoldersInTheBrowser, MakeRenameMoveArchiveRestoreDelete) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  zenip::testing::TempDir home;
  zenip::testing::ScopedEnv home_env("HOME", home.path().string());
  WebServer server;
  auto book_folder = server.fixture_book();
  const std::string book = server.open(book_folder, "folders");

  auto seen = run_browser_script("folders.mjs", {server.url, book, book_folder.string()});
  const std::vector<StepSeen> cases = {
      {"new_folder_asks_a_title", R"({"gitkeep":true,"notice":"Made Getting started."})"},
      {"undo_takes_it_back", "false"},
      {"rename_in_place", "true"},
      {"move_to_shows_the_facts_first",
       R"({"asked":"Manual: 1 page, 1 link follow. Move into (a folder's path, / for the top):","moved":true})"},
      {"undo_the_move", "true"},
      {"drag_a_folder_into_a_folder", "true"},
      {"a_refusal_shows_the_message", R"("Guide holds 2 pages: archive it instead")"},
      {"archive_and_restore", R"({"archived":false,"notice":"Restored Manual.","back":true})"},
      {"delete_an_archived_folder_and_undo",
       R"({"notice":"The folder goes to the trash. Undo stays for 10 seconds.","archive":true})"},
  };
  expect_steps(seen, cases);
}

}  // namespace
}  // namespace zenip::web::testing
