// Making, retitling and starring folders: the directory and its `.gitkeep`, the
// `[[sections]]` entry only when it says something, and the undo of both.
#include <gtest/gtest.h>

#include "folder_fixture.hpp"

namespace zenip::server::folders::testing {
namespace {

using Create = FolderFixture;

// The tests make, retitle and star folders through the handlers, then compare `zenip.toml` and the
// directories with the exact expected text. A handler's answer carries the undo token that a later
// `undo` call spends. Here the siblings have the orders 1 and 4, so the new folder gets 5, and
// undoing both folders, newest first, brings the book file back to its first text.
TEST_F(Create, AFolderGetsAFreeNameAnOrderAfterItsSiblingsAndGoesBackOnUndo) {
  write_text(book() / "intro.md", "---\norder: 1\n---\n# Intro\n");
  write_text(book() / "plan.md", "---\norder: 4\n---\n# Plan\n");
  write_text(book() / "zenip.toml", "title = \"Book\" # mine\n");
  open_book();
  const auto first = create("  Getting started ");
  EXPECT_EQ(first.folder, "getting-started");
  EXPECT_EQ(first.title, "Getting started");
  EXPECT_EQ(read_text(book() / "getting-started" / ".gitkeep"), "");
  // The entry has no title, because `getting-started` already reads as `Getting started`.
  EXPECT_EQ(read_text(book() / "zenip.toml"),
            "title = \"Book\" # mine\n\n[[sections]]\nid = \"getting-started\"\norder = 5\n");
  EXPECT_EQ(event_kinds(), (std::vector<std::string>{"folder_created getting-started"}));

  const auto second = create("Getting started");
  EXPECT_EQ(second.folder, "getting-started-2");
  EXPECT_TRUE(stdfs::exists(book() / "getting-started-2" / ".gitkeep"));

  const auto undone = undo(second.undo);
  EXPECT_EQ(undone.folder, "getting-started-2");
  EXPECT_FALSE(stdfs::exists(book() / "getting-started-2"));
  undo(first.undo);
  EXPECT_FALSE(stdfs::exists(book() / "getting-started"));
  EXPECT_EQ(read_text(book() / "zenip.toml"), "title = \"Book\" # mine\n");
  expect_error([&] { undo(first.undo); }, "that step can no longer be undone");
}

TEST_F(Create, ATitleTheNameGivesWritesNoEntryAndNoOrderLeavesTheBookFileAlone) {
  write_text(book() / "intro.md", "# Intro\n");
  open_book();
  const auto made = create("Notes");
  EXPECT_EQ(made.folder, "notes");
  // No sibling has an order and the name gives the title, so there is nothing to write and the
  // file is not even created.
  EXPECT_FALSE(stdfs::exists(book() / "zenip.toml"));
  const auto titled = create("Q4 Planung!", "notes");
  EXPECT_EQ(titled.folder, "notes/q4-planung");
  // The name `q4-planung` has lost the exclamation mark, so the title has to be written down.
  EXPECT_EQ(read_text(book() / "zenip.toml"), "[[sections]]\nid = \"notes/q4-planung\"\ntitle = \"Q4 Planung!\"\n");
}

TEST_F(Create, RefusalsChangeNothing) {
  write_text(book() / "intro.md", "# Intro\n");
  open_book();
  expect_error([&] { create(" \t "); }, "a folder needs a title");
  expect_error([&] { create("New", "nowhere/"); }, "the book has no folder `nowhere`");
  expect_error([&] { handle_folder_create(*state_, {"d99", std::nullopt, "New"}); }, "unknown document `d99`");
  // A default-built iterator is the end, so this says that the book is not empty; the next check
  // shows that no folder was added.
  EXPECT_EQ(stdfs::directory_iterator(book()) == stdfs::directory_iterator(), false);
  EXPECT_FALSE(stdfs::exists(book() / "new"));
}

TEST_F(Create, AFolderThatGotAPageStaysOnUndo) {
  write_text(book() / "intro.md", "# Intro\n");
  open_book();
  const auto made = create("Drafts");
  // A page that arrives after the folder was made; an undo that removed the directory would take
  // it along.
  write_text(book() / "drafts" / "one.md", "# One\n");
  expect_error([&] { undo(made.undo); }, "drafts holds something now and stays");
  EXPECT_TRUE(stdfs::exists(book() / "drafts" / "one.md"));
}

TEST_F(Create, RetitlingWritesTheEntryAndItsUndoKeepsLaterEdits) {
  write_text(book() / "guides" / "setup.md", "# Setup\n");
  write_text(book() / "zenip.toml", "# my book\n[[sections]]\nid = \"guides\"\norder = 2\n");
  open_book();
  // Slashes around the key are ignored, and a title equal to the shown one is no step, so no token
  // is handed out.
  const auto same = handle_folder_title(*state_, {document_, "/guides/", "Guides"});
  EXPECT_FALSE(same.undo) << "the title it has already";
  const auto retitled = handle_folder_title(*state_, {document_, "guides", " How-tos "});
  EXPECT_EQ(retitled.title, "How-tos");
  EXPECT_EQ(read_text(book() / "zenip.toml"), "# my book\n[[sections]]\nid = \"guides\"\norder = 2\ntitle = \"How-tos\"\n");
  // The undo of a retitling moves no folder and answers with an empty key.
  EXPECT_EQ(undo(retitled.undo).folder, "");
  EXPECT_EQ(read_text(book() / "zenip.toml"), "# my book\n[[sections]]\nid = \"guides\"\norder = 2\n");

  const auto again = handle_folder_title(*state_, {document_, "guides", "Manuals"});
  // The file no longer holds what the retitling wrote, so the undo passes without an error and
  // leaves the edit alone.
  write_text(book() / "zenip.toml", "# edited by hand\n");
  undo(again.undo);
  EXPECT_EQ(read_text(book() / "zenip.toml"), "# edited by hand\n") << "a file changed since stays";
  expect_error([&] { handle_folder_title(*state_, {document_, "Guides", "X"}); }, "the book has no folder `Guides`");
}

TEST_F(Create, AStarIsAddedOnceAndTakenOut) {
  write_text(book() / "guides" / "setup.md", "# Setup\n");
  open_book();
  handle_folder_favorite(*state_, {document_, "guides", true});
  // The key with its slash names the folder starred above, so the list keeps a single entry.
  const auto result = handle_folder_favorite(*state_, {document_, "guides/", true});
  EXPECT_EQ(result.title, "Guides");
  EXPECT_FALSE(result.undo);
  EXPECT_EQ(favorites(), (std::vector<std::string>{"guides/"}));
  handle_folder_favorite(*state_, {document_, "guides", false});
  EXPECT_TRUE(favorites().empty());
  std::size_t changed = 0;
  for (const auto& event : state_->lock_store()->events) changed += std::holds_alternative<model::DocumentChanged>(event.payload);
  // One event for adding the star and one for taking it out.
  EXPECT_EQ(changed, 2u) << "the second star changed nothing";
}

}  // namespace
}  // namespace zenip::server::folders::testing
