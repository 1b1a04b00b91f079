// A person works in a folder made in the book after it was opened, while a diagram of
// the book is open on its own: its pages are listed, a sub page made there and taken
// back goes again with the view back on its parent, and a page renamed there moves to
// its new address; in a real browser against a real `zenip server run`, at a desktop's
// and a phone's width. The Trash lies in a temporary HOME.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/scoped.hpp"
#include "web_harness.hpp"

namespace zenip::web::testing {
namespace {

TEST(NewFolderInTheBrowser, PagesListedSubPageUndoneRenamed) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  zenip::testing::TempDir home;
  zenip::testing::ScopedEnv home_env("HOME", home.path().string());
  zenip::testing::ScopedEnv data_env("XDG_DATA_HOME", nullptr);
  WebServer server;
  auto book_folder = server.fixture_book();
  const std::string book = server.open(book_folder, "new-folder");
  // The diagram beside the book's pages, open on its own after the book.
  server.open(book_folder / "flow.mmd", "new-folder");

  const auto shots = build_folder() / "screenshots";
  std::filesystem::create_directories(shots);
  auto seen = run_browser_script("new_folder_steps.mjs", {server.url, book, book_folder.string(), shots.string()});
  std::vector<StepSeen> cases;
  for (const std::string width : {"1400", "390"}) {
    const std::string folder = "zz-audit/plan-" + width;
    cases.push_back({"pages_of_the_new_folder_are_listed_" + width, "true"});
    cases.push_back({"sub_page_and_undo_" + width, R"({"path":"/d/)" + book + "/p/" + folder +
                                                       R"(/item","file":false,"parent":"# Item\n\nWords of the plan.\n","failure":0})"});
    cases.push_back({"a_failed_undo_is_shown_" + width, R"({"notice":"the book has no page `)" + folder +
                                                           R"(/words-of-the-plan`","shown":true})"});
    cases.push_back({"rename_file_" + width,
                     R"({"moved":"/d/)" + book + "/p/" + folder + R"(/renamed","heading":"Later","file":true})"});
  }
  expect_steps(seen, cases);
}

}  // namespace
}  // namespace zenip::web::testing
