// Moving a folder and renaming it on disk: pages, links, zenip.toml's paths, the
// state's keys and the stars follow, the events come page by page before the folder's,
// and the undo puts all of it back, the folder's `order` too.
#include <gtest/gtest.h>

#include "folder_fixture.hpp"

namespace zenip::server::folders::testing {
namespace {

class Move : public FolderFixture {
 protected:
  // Builds a book with links in each direction across q4's border and inside it: index and
  // spec/intro point in, ziele points out to index, and ziele and plan/a point at each other. The
  // files must be there before `open_book`.
  void write_book() {
    write_text(book() / "index.md", "# Home\n\nSee [goals](q4/ziele.md) and [spec](spec/intro.md).\n");
    write_text(book() / "spec" / "intro.md", "# Intro\n\nThe [goals](../q4/ziele.md#top).\n");
    write_text(book() / "q4" / "ziele.md", "# Ziele\n\nBack [home](../index.md), [plan](plan/a.md).\n");
    write_text(book() / "q4" / "plan" / "a.md", "# A\n\nUp to [goals](../ziele.md).\n");
    // `q4x` shares its first letters with `q4` but is another folder, so replacing by bare text
    // prefix would wrongly change it too. The `# ours` remark shows whether an edit keeps
    // comments.
    write_text(book() / "zenip.toml",
               "home = \"q4/ziele.md\"\n\n[[sections]]\nid = \"q4\" # ours\norder = 2\n\n"
               "[[sections]]\nid = \"q4x\"\ntitle = \"Other\"\n");
    open_book();
    add_thread("c1", {"q4/ziele"}, 1);
    add_thread("c2", {"q4/plan/a", "index"}, 2);
    model::Watch watch;
    watch.id = "w1";
    watch.document_id = document_;
    watch.page = "q4/plan/a";
    // The guard lives until the function returns, so the session and its watch go in under one
    // lock.
    auto store = state_->lock_store();
    store->sessions.emplace_back();
    store->sessions.back().id = "s1";
    store->sessions.back().watches.push_back(watch);
  }
};

TEST_F(Move, AFolderMovesWithEverythingThatNamesItAndComesBack) {
  write_book();
  // A starred folder ends in a slash, a starred page does not; both forms have to follow the move,
  // and `q4x/` has to stay.
  set_favorites({"q4/", "q4/plan/a", "q4x/"});
  const auto moved = move("q4", "spec");
  EXPECT_EQ(moved.folder, "spec/q4");
  EXPECT_EQ(moved.pages, 2u);
  // Index and spec/intro each hold one link into q4. The link from ziele to index is rewritten as
  // well, but it starts inside the folder and is not counted.
  EXPECT_EQ(moved.links, 2u) << "links from pages outside the folder only";
  EXPECT_EQ(moved.threads, 2u);
  ASSERT_TRUE(moved.undo);
  EXPECT_EQ(read_text(book() / "index.md"), "# Home\n\nSee [goals](spec/q4/ziele.md) and [spec](spec/intro.md).\n");
  // Just the tail is compared, so text ahead of the heading, such as front matter, does not matter
  // here. The target now lies below the page's own folder, so `../q4/` shortens to `q4/`, and
  // `#top` is kept.
  EXPECT_TRUE(read_text(book() / "spec" / "intro.md").ends_with("# Intro\n\nThe [goals](q4/ziele.md#top).\n"));
  // One level deeper, `../index.md` becomes `../../index.md`, while `plan/a.md` stays as it was
  // because both ends moved together.
  EXPECT_EQ(read_text(book() / "spec" / "q4" / "ziele.md"), "# Ziele\n\nBack [home](../../index.md), [plan](plan/a.md).\n");
  EXPECT_EQ(read_text(book() / "spec" / "q4" / "plan" / "a.md"), "# A\n\nUp to [goals](../ziele.md).\n");
  const auto toml = read_text(book() / "zenip.toml");
  EXPECT_NE(toml.find("home = \"spec/q4/ziele.md\"\n"), std::string::npos) << toml;
  EXPECT_NE(toml.find("id = \"spec/q4\" # ours\n"), std::string::npos) << toml;
  EXPECT_NE(toml.find("id = \"q4x\"\n"), std::string::npos) << toml;
  EXPECT_EQ(thread_page(0), "spec/q4/ziele");
  EXPECT_EQ(thread_page(1), "spec/q4/plan/a");
  // A session's watch holds a page key of its own and goes stale if a move forgets it.
  EXPECT_EQ(state_->lock_store()->sessions[0].watches[0].page, "spec/q4/plan/a");
  EXPECT_EQ(favorites(), (std::vector<std::string>{"spec/q4/", "spec/q4/plan/a", "q4x/"}));
  EXPECT_EQ(event_kinds(), (std::vector<std::string>{"page_renamed spec/q4/plan/a", "page_renamed spec/q4/ziele",
                                                     "folder_moved q4 spec/q4"}))
      << "the pages in book order, then the folder";

  // The undo is checked against the same places as the move: links, files, zenip.toml, thread,
  // watch and stars.
  const auto back = undo(moved.undo);
  EXPECT_EQ(back.folder, "q4");
  EXPECT_EQ(back.pages, 2u);
  EXPECT_EQ(read_text(book() / "index.md"), "# Home\n\nSee [goals](q4/ziele.md) and [spec](spec/intro.md).\n");
  EXPECT_EQ(read_text(book() / "q4" / "ziele.md"), "# Ziele\n\nBack [home](../index.md), [plan](plan/a.md).\n");
  // No empty directory may stay behind, or a later move to the same place could meet it.
  EXPECT_FALSE(stdfs::exists(book() / "spec" / "q4"));
  const auto restored = read_text(book() / "zenip.toml");
  EXPECT_NE(restored.find("home = \"q4/ziele.md\"\n"), std::string::npos) << restored;
  EXPECT_NE(restored.find("id = \"q4\" # ours\norder = 2\n"), std::string::npos) << "the order comes back: " << restored;
  EXPECT_EQ(thread_page(0), "q4/ziele");
  EXPECT_EQ(state_->lock_store()->sessions[0].watches[0].page, "q4/plan/a");
  EXPECT_EQ(favorites(), (std::vector<std::string>{"q4/", "q4/plan/a", "q4x/"}));
  // A token works once; the second use is refused.
  expect_error([&] { undo(moved.undo); }, "that step can no longer be undone");
}

TEST_F(Move, AFolderWithoutAnOrderLosesTheOneTheMoveGaveIt) {
  write_text(book() / "a" / "one.md", "# One\n");
  write_text(book() / "b" / "two.md", "# Two\n");
  write_text(book() / "b" / "three.md", "---\norder: 1\n---\n# Three\n");
  open_book();
  // Asks for a place right in front of the page `b/three`, which has order 1. The folder takes 1
  // and the page is pushed to 2, so folders and pages share one numbering.
  const auto moved = move("a", "b", "b/three");
  EXPECT_NE(read_text(book() / "zenip.toml").find("id = \"b/a\"\norder = 1\n"), std::string::npos)
      << read_text(book() / "zenip.toml");
  EXPECT_EQ(read_text(book() / "b" / "three.md"), "---\norder: 2\n---\n# Three\n");
  undo(moved.undo);
  // Searches for the id directly followed by an order, so a section entry for `a` without an order
  // would pass.
  EXPECT_EQ(read_text(book() / "zenip.toml").find("id = \"a\"\norder"), std::string::npos)
      << read_text(book() / "zenip.toml");
  EXPECT_TRUE(stdfs::exists(book() / "a" / "one.md"));
  EXPECT_TRUE(stdfs::exists(book() / "b" / "two.md")) << "the pages of the folder it left stay";
  EXPECT_TRUE(stdfs::exists(book() / "b" / "three.md"));
  // Moving the same folder once more shows that the undo left both the disk and the book in a
  // state the next step can work with.
  const auto again = move("a", "b");
  EXPECT_EQ(again.folder, "b/a");
  undo(again.undo);
}

TEST_F(Move, StayingInItsFolderOnlyReorders) {
  write_text(book() / "a" / "one.md", "# One\n");
  write_text(book() / "b" / "two.md", "# Two\n");
  open_book();
  // `b` already lies at the top, so no target, `/` and the empty string all mean that it stays
  // where it is.
  for (const std::optional<std::string>& into : {std::optional<std::string>(), std::optional<std::string>("/"),
                                                std::optional<std::string>("")}) {
    // The fourth argument names a section, not a page, to stand in front of. No directory moves,
    // so no undo token is given.
    const auto result = move("b", into, std::nullopt, "a");
    EXPECT_FALSE(result.undo);
    EXPECT_EQ(result.folder, "b");
    EXPECT_EQ(result.pages, 1u);
  }
  EXPECT_TRUE(stdfs::exists(book() / "b" / "two.md"));
  // Going in front of `a` is written as order 1, though the book had no zenip.toml to begin with.
  EXPECT_NE(read_text(book() / "zenip.toml").find("id = \"b\"\norder = 1\n"), std::string::npos);
}

TEST_F(Move, RefusalsLeaveTheDiskAlone) {
  write_text(book() / "planung" / "q4" / "ziele" / "x.md", "# X\n");
  // `planung/q4-planung` begins with the text `planung/q4` yet lies beside it, so the check for a
  // folder going into itself has to compare whole path parts.
  write_text(book() / "planung" / "q4-planung" / "y.md", "# Y\n");
  write_text(book() / "spec" / "q4" / "z.md", "# Z\n");
  write_text(book() / "q4" / "w.md", "# W\n");
  // The title makes the refusal say `Specs` where the folder is called `spec`.
  write_text(book() / "zenip.toml", "[[sections]]\nid = \"spec\"\ntitle = \"Specs\"\n");
  open_book();
  // The first two cases cover the folder itself and one below it, the latter with slashes at both
  // ends. The next two have a folder of the same name at the target, and the last two name a
  // folder the book lacks, once as source and once as target.
  const struct {
    std::string folder;
    std::optional<std::string> into;
    std::string message;
  } cases[] = {
      {"planung/q4", "planung/q4", "a folder cannot go into itself"},
      {"planung/q4", "/planung/q4/ziele/", "a folder cannot go into itself"},
      {"q4", "spec", "Specs holds a folder q4 already, and two folders are never put together"},
      {"spec/q4", "/", "The top of the book holds a folder q4 already, and two folders are never put together"},
      {"q5", "spec", "the book has no folder `q5`"},
      {"q4", "nowhere", "the book has no folder `nowhere`"},
  };
  for (const auto& c : cases) expect_error([&] { move(c.folder, c.into); }, c.message);
  EXPECT_TRUE(stdfs::exists(book() / "planung" / "q4" / "ziele" / "x.md"));
  EXPECT_TRUE(stdfs::exists(book() / "q4" / "w.md"));
  // The lookalike neighbour is a valid target, and the move still works after the refusals.
  EXPECT_EQ(move("planung/q4", "planung/q4-planung").folder, "planung/q4-planung/q4");
}

TEST_F(Move, RenamingOnDiskChecksTheNameAndFollowsLinks) {
  write_book();
  write_text(book() / "spec" / "node" / "n.md", "# N\n");
  // The first four are no single plain directory name. The next two are plain names the page list
  // skips, so the pages would drop out of the book. The last is taken by a neighbour.
  const struct {
    std::string name;
    std::string message;
  } refused[] = {
      {"", "`` is no folder name"},
      {".hidden", "`.hidden` is no folder name"},
      {"a/b", "`a/b` is no folder name"},
      {"/", "`/` is no folder name"},
      {"node_modules", "the page list leaves a folder named `node_modules` out"},
      {"archive", "the page list leaves a folder named `archive` out"},
      {"spec", "spec exists already, and two folders are never put together"},
  };
  for (const auto& c : refused) {
    expect_error([&] { handle_folder_rename_dir(*state_, {document_, "q4", c.name}); }, c.message);
  }
  // Blanks and a closing slash are trimmed first, so ` q4/` is the present name: nothing happens
  // and there is nothing to undo.
  const auto same = handle_folder_rename_dir(*state_, {document_, "q4", " q4/"});
  EXPECT_FALSE(same.undo);
  const auto renamed = handle_folder_rename_dir(*state_, {document_, "q4", " goals/"});
  EXPECT_EQ(renamed.folder, "goals");
  // zenip.toml gives `q4` no title, so the one shown comes from the directory name, `goals` to
  // `Goals`.
  EXPECT_EQ(renamed.title, "Goals");
  EXPECT_EQ(renamed.links, 2u);
  EXPECT_EQ(read_text(book() / "index.md"), "# Home\n\nSee [goals](goals/ziele.md) and [spec](spec/intro.md).\n");
  undo(renamed.undo);
  EXPECT_TRUE(stdfs::exists(book() / "q4" / "ziele.md"));
  EXPECT_NE(read_text(book() / "zenip.toml").find("id = \"q4\" # ours\norder = 2\n"), std::string::npos);
}

TEST_F(Move, AFailureAfterTheDirectoryMovedStillLetsTheStateFollow) {
  write_text(book() / "q4" / "ziele.md", "# Ziele\n");
  write_text(book() / "spec" / "intro.md", "# Intro\n");
  // A book file that is no text: the order of the folder's new place cannot be written.
  write_text(book() / "zenip.toml", "title = \"\xff\"\n");
  open_book();
  add_thread("c1", {"q4/ziele"}, 1);
  // The count before the step, so that the last check sees just what this move added.
  const auto kept = pages::folder_undos(*state_).size();
  // The caller gets the error although the directory has moved by then. Thread and events must
  // still name the new place, or they would point at pages that are gone.
  EXPECT_THROW(move("q4", "spec"), Error);
  EXPECT_TRUE(stdfs::exists(book() / "spec" / "q4" / "ziele.md"));
  EXPECT_EQ(thread_page(0), "spec/q4/ziele");
  EXPECT_EQ(event_kinds(), (std::vector<std::string>{"page_renamed spec/q4/ziele", "folder_moved q4 spec/q4"}));
  EXPECT_EQ(pages::folder_undos(*state_).size(), kept + 1) << "the step can still be taken back";
}

TEST_F(Move, FactsTellWhatAStepWouldTouch) {
  write_book();
  const auto facts = handle_folder_facts(*state_, target("q4"));
  EXPECT_EQ(facts.folder, "q4");
  EXPECT_EQ(facts.pages, 2u);
  EXPECT_EQ(facts.links, 2u) << "links between the folder's own pages do not count";
  EXPECT_EQ(facts.threads, 2u);
  // The `q4` section has an id and an order but no title; the title in the file belongs to `q4x`.
  EXPECT_FALSE(facts.titled);
  // Two places in zenip.toml name the folder, the home page and the section's id. `q4x` is not
  // among them.
  ASSERT_EQ(facts.entries.size(), 2u);
  EXPECT_EQ(facts.entries[0].key, "home");
  EXPECT_EQ(facts.entries[0].from, "q4/ziele.md");
  EXPECT_EQ(facts.entries[1].key, "id");
}

}  // namespace
}  // namespace zenip::server::folders::testing
