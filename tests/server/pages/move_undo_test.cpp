// Taking a page move back with folder.undo, on real files with a real server state:
// the files, the links and the page's place go back, the token serves once and for 30
// seconds.
#include <gtest/gtest.h>

#include "model/events/event.hpp"
#include "server/folders/folder_undo.hpp"
#include "server/pages/folder_steps.hpp"
#include "server/pages/pages.hpp"
#include "page_fixture.hpp"

namespace zenip::server::pages::testing {
namespace {

// Moves a page, hands the token from the result to handle_folder_undo and checks that files,
// links, thread keys and front matter are back. Page moves and folder steps share one undo store,
// which is why a page move is undone by a folder method. The store's clock can be replaced, so the
// time limit is tested without waiting.
class MoveUndo : public PageFixture {
 protected:
  // Puts the real clock back after the test that replaces it. This needs state_, so it has to run
  // while the state still exists.
  void TearDown() override { folder_undos(*state_).set_clock(UndoClock::now); }
  model::PageResult move(const std::string& page, std::optional<std::string> folder,
                         std::optional<std::string> parent = std::nullopt) {
    model::PageMoveParams params;
    params.document = document_;
    params.page = page;
    params.folder = std::move(folder);
    params.parent = std::move(parent);
    return handle_page_move(*state_, params);
  }
  // A move without a token is passed on as an empty string, so the handler gives the answer and
  // value access cannot throw here.
  model::FolderResult undo(const std::optional<std::string>& token) {
    return folders::handle_folder_undo(*state_, {token.value_or("")});
  }
  std::vector<model::PageRenamed> renamed_events() {
    std::vector<model::PageRenamed> found;
    for (const auto& event : state_->lock_store()->events) {
      if (const auto* payload = std::get_if<model::PageRenamed>(&event.payload)) found.push_back(*payload);
    }
    return found;
  }
};

TEST_F(MoveUndo, APageWithItsSubPageGoesBackWithItsLinksAndItsText) {
  // The text has its own order and a relative parent, which the move to `done` may rewrite; the
  // undo must bring back the same bytes.
  const std::string plan = "---\norder: 2\nparent: ../intro.md\n---\n# Plan\n\nBack to [intro](../intro.md).\n";
  write_text(book() / "intro.md", "# Intro\n\nSee [Plan](notes/plan.md).\n");
  write_text(book() / "notes" / "plan.md", plan);
  write_text(book() / "notes" / "step.md", "---\nparent: plan.md\n---\n# Step\n");
  write_text(book() / "done" / "old.md", "# Old\n");
  open_book();
  add_thread("c1", {"notes/plan"}, 1);
  const auto moved = move("notes/plan", "done");
  ASSERT_TRUE(moved.undo);
  // The token starts with the document's id, followed by the mark of the folder undo store.
  EXPECT_TRUE(moved.undo->starts_with(document_ + "-folder-")) << *moved.undo;
  EXPECT_EQ(read_text(book() / "intro.md"), "# Intro\n\nSee [Plan](done/plan.md).\n");

  const auto result = undo(moved.undo);
  // The result names the folder the page went back to, not the one it left.
  EXPECT_EQ(result.folder, "notes");
  EXPECT_EQ(result.pages, 2u);
  // An undo gives no token of its own, so it cannot be undone in turn.
  EXPECT_FALSE(result.undo);
  EXPECT_EQ(read_text(book() / "notes" / "plan.md"), plan) << "nothing but its place changed: its text comes back";
  EXPECT_TRUE(stdfs::exists(book() / "notes" / "step.md"));
  EXPECT_EQ(read_text(book() / "intro.md"), "# Intro\n\nSee [Plan](notes/plan.md).\n");
  EXPECT_EQ(std::get<model::ContextPage>(state_->lock_store()->comments[0].context[0]).page, "notes/plan");
  const auto events = renamed_events();
  // The move committed two events, for the page and its sub-page, and the undo two more, so index
  // 2 is the first one of the undo.
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[2].page, "notes/plan");
  EXPECT_EQ(events[2].previous, "done/plan");
  EXPECT_EQ(events[2].because, "moved to notes");
  // The first use spent the token, although its 30 seconds are not over.
  expect_error([&] { undo(moved.undo); }, "that step can no longer be undone");
}

TEST_F(MoveUndo, EditsMadeSinceStayOnlyParentAndOrderGoBack) {
  write_text(book() / "plan.md", "# Plan\n");
  write_text(book() / "done" / "old.md", "# Old\n");
  open_book();
  const auto moved = move("plan", "done");
  // Stands for an edit made after the move: it changes the body and also the order.
  write_text(book() / "done" / "plan.md", "---\norder: 7\n---\n# Plan\n\nNew words.\n");
  const auto result = undo(moved.undo);
  EXPECT_EQ(result.folder, "");
  // The page had no order before the move, so the 7 goes as well, and the front matter block left
  // empty goes with it. The new words stay.
  EXPECT_EQ(read_text(book() / "plan.md"), "# Plan\n\nNew words.\n") << "the order the move wrote goes";
  EXPECT_EQ(renamed_events().back().because, "moved to the top of the book");
}

TEST_F(MoveUndo, ATokenIsGoodFor30Seconds) {
  write_text(book() / "plan.md", "# Plan\n");
  write_text(book() / "done" / "old.md", "# Old\n");
  open_book();
  const auto moved = move("plan", "done");
  // One second past the limit. The clock is replaced only after the move, so the token itself was
  // recorded at real time.
  const auto later = UndoClock::now() + std::chrono::seconds(31);
  folder_undos(*state_).set_clock([later] { return later; });
  expect_error([&] { undo(moved.undo); }, "that step can no longer be undone");
  // A refused undo leaves the moved file where it is.
  EXPECT_TRUE(stdfs::exists(book() / "done" / "plan.md"));
  // An unknown token gets the same message as an expired one.
  expect_error([&] { undo("d1-folder-1-0"); }, "that step can no longer be undone");
}

TEST_F(MoveUndo, AFilingIsUndoneByItsPropertyToo) {
  write_text(book() / "zenip.toml", "[[properties]]\nname = \"Status\"\nfile_into = { Done = \"done\" }\n");
  write_text(book() / "plan.md", "# Plan\n");
  write_text(book() / "done" / "old.md", "---\nStatus: Done\n---\n# Old\n");
  open_book();
  const auto moved = move("plan", "done");
  ASSERT_TRUE(moved.undo);
  EXPECT_EQ(moved.filed, "Status: Done");
  const auto result = undo(moved.undo);
  EXPECT_EQ(result.folder, "");
  // The filing had created the front matter block for Status alone, so taking the value back
  // removes the block too.
  EXPECT_EQ(read_text(book() / "plan.md"), "# Plan\n") << "a page that had no Status loses it";
  EXPECT_FALSE(stdfs::exists(book() / "done" / "plan.md"));
}

TEST(RestoreFrontMatterPlace, ParentAndOrderGoBackTheRestStays) {
  using folders::restore_front_matter_place;
  // Both texts have order 3 and no parent, so the recorded text is returned with its three spaces.
  EXPECT_EQ(restore_front_matter_place("---\norder: 3\n---\n# A\n", "---\norder:   3\n---\n# A\n"),
            "---\norder:   3\n---\n# A\n")
      << "same place: the recorded text with its formatting";
  // The place differs, so only those keys are edited: the parent line goes, order turns from 3
  // back to 1, and the added line `new` stays.
  EXPECT_EQ(restore_front_matter_place("---\norder: 3\nparent: b.md\n---\n# A\nnew\n", "---\norder: 1\n---\n# A\n"),
            "---\norder: 1\n---\n# A\nnew\n");
  // The current text has no front matter, so a block is made from the recorded values as they were
  // parsed: the quotes are gone and the order `x`, which is no number, comes back as 0.
  EXPECT_EQ(restore_front_matter_place("# A\nnew\n", "---\nparent: \"b.md\"\norder: x\n---\n# A\n"),
            "---\nparent: b.md\norder: 0\n---\n\n# A\nnew\n");
}

}  // namespace
}  // namespace zenip::server::pages::testing
