// Moving pages with their links, page.move and the order of a place, on real files
// with a real server state.
#include <gtest/gtest.h>

#include "book/link_move.hpp"
#include "markdown/front_matter.hpp"
#include "model/events/event.hpp"
#include "server/documents/file_changes.hpp"
#include "server/pages/page_moves.hpp"
#include "server/pages/page_order.hpp"
#include "server/pages/pages.hpp"
#include "page_fixture.hpp"

namespace zenip::server::pages::testing {
namespace {

// Runs page moves and ordering on real files in a temporary book, then compares the files, the
// store's events and the page keys of threads with what is expected. Tests that go through a
// document write their files first and call open_book after, so that the server reads the finished
// book. Most moves go through move(); tests that need an exact list of source and target paths
// call move_pages_with_links with the document and book from loaded(), and the order pass is
// called directly on a folder.
class MovePages : public PageFixture {
 protected:
  // An absent folder and an empty one are different requests: "" asks for the top of the book,
  // while std::nullopt names no folder, so that a new parent or a new order can be asked for
  // alone.
  model::PageResult move(const std::string& page, std::optional<std::string> folder,
                         std::optional<std::string> parent = std::nullopt,
                         std::optional<std::string> before = std::nullopt) {
    model::PageMoveParams params;
    params.document = document_;
    params.page = page;
    params.folder = std::move(folder);
    params.parent = std::move(parent);
    params.before = std::move(before);
    return handle_page_move(*state_, params);
  }
  // Copies out the rename payloads in the order of the store's event list and skips other kinds of
  // event, so the indexes used in tests count renames only.
  std::vector<model::PageRenamed> renamed_events() {
    std::vector<model::PageRenamed> found;
    for (const auto& event : state_->lock_store()->events) {
      if (const auto* payload = std::get_if<model::PageRenamed>(&event.payload)) found.push_back(*payload);
    }
    return found;
  }
  // std::get throws when the first context entry is not a page, so a thread that lost its page
  // context fails the test instead of giving an empty key.
  std::string thread_page(std::size_t n) {
    return std::get<model::ContextPage>(state_->lock_store()->comments[n].context[0]).page;
  }
  // The shared pointer keeps the parsed book alive for as long as the caller holds it. That book
  // describes the files as they were when it was loaded, so a test that moves twice has to call
  // this again in between.
  std::pair<model::Document, std::shared_ptr<const book::Book>> loaded() {
    return document_with_book(*state_, document_);
  }
};

TEST_F(MovePages, APageMovesToAnotherFolderWithItsLinksAndThreads) {
  write_text(book() / "intro.md", "# Intro\n\nSee [Plan](notes/plan.md).\n");
  write_text(book() / "notes" / "plan.md", "# Plan\n\nBack to [intro](../intro.md).\n");
  write_text(book() / "done" / "old.md", "# Old\n");
  // The placeholder is there to show that it goes once a page is moved into the folder.
  write_text(book() / "done" / ".gitkeep", "");
  open_book();
  add_thread("c1", {"notes/plan"}, 1);
  const auto result = move("notes/plan", "done");
  EXPECT_EQ(result.page, "done/plan");
  EXPECT_EQ(result.title, "Plan");
  // Only the link in intro.md changes. The page's own link `../intro.md` reads the same from
  // `done` as from `notes`, since both folders lie one level below the top.
  EXPECT_EQ(result.links, 1u);
  EXPECT_EQ(result.threads, 1u);
  // `renamed` is set only when the file had to take another name; `plan.md` was free in `done`.
  EXPECT_FALSE(result.renamed);
  EXPECT_EQ(read_text(book() / "intro.md"), "# Intro\n\nSee [Plan](done/plan.md).\n");
  EXPECT_NE(read_text(book() / "done" / "plan.md").find("Back to [intro](../intro.md)."), std::string::npos);
  EXPECT_FALSE(stdfs::exists(book() / "done" / ".gitkeep"));
  EXPECT_EQ(thread_page(0), "done/plan");
  const auto events = renamed_events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].previous, "notes/plan");
  EXPECT_EQ(events[0].because, "moved to done");
}

TEST_F(MovePages, SubPagesGoAlongAndATakenNameGetsANumber) {
  write_text(book() / "notes.md", "# Notes\n");
  write_text(book() / "sub1.md", "---\nparent: notes.md\n---\n# Sub one\n");
  write_text(book() / "sub2.md", "---\nparent: notes.md\n---\n# Sub two\n");
  // This page holds the name `notes.md` in the target folder, which forces the moved page to
  // become `notes-2.md`.
  write_text(book() / "archive2" / "notes.md", "# Other notes\n");
  open_book();
  const auto result = move("notes", "archive2");
  EXPECT_EQ(result.page, "archive2/notes-2");
  EXPECT_EQ(result.renamed, "notes-2.md");
  EXPECT_EQ(result.sub_pages, 2u);
  const auto events = renamed_events();
  // One event for the moved page and one for each of its two sub-pages, with the page itself
  // first.
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].page, "archive2/notes-2");
  EXPECT_EQ(events[0].previous, "notes");
  EXPECT_EQ(events[1].because, "moved to archive2");
  // The parent line follows the new name. Page and sub-page lie in the same folder again, so a
  // bare file name is enough.
  EXPECT_EQ(read_text(book() / "archive2" / "sub1.md"), "---\nparent: notes-2.md\n---\n# Sub one\n");
}

TEST_F(MovePages, TheTopOfTheBookIsSlashOrEmpty) {
  for (const std::string top : {"/", ""}) {
    write_text(book() / "notes" / "plan.md", "# Plan\n");
    // A second page stays behind, so `notes` still holds a page after the move.
    write_text(book() / "notes" / "keep.md", "# Keep\n");
    open_book();
    const auto result = move("notes/plan", top);
    EXPECT_EQ(result.page, "plan");
    // The last event is the one of this round, even if the store still holds the event of the
    // round before.
    EXPECT_EQ(renamed_events().back().because, "moved to the top of the book");
    // Frees the name for the second round; with `plan.md` still at the top the page would arrive
    // as `plan-2`.
    stdfs::remove(book() / "plan.md");
  }
}

TEST_F(MovePages, RefusalsChangeNothing) {
  write_text(book() / "a.md", "# A\n");
  write_text(book() / "b.md", "---\nparent: a.md\n---\n# B\n");
  open_book();
  // Page and folder are both missing here, and the page is the one reported.
  expect_error([&] { move("nope", "x"); }, "the book has no page `nope`");
  // The trailing slash is dropped before the folder is looked up, so the message names `nowhere`.
  expect_error([&] { move("a", "nowhere/"); }, "the book has no folder `nowhere`");
  // `b` is already a sub-page of `a`, so this move would close a circle of parents. The check must
  // therefore look below the page, not just compare the two keys.
  expect_error([&] { move("a", std::nullopt, "b"); }, "a page cannot go under itself");
  expect_error([&] { move("a", std::nullopt, "a"); }, "a page cannot go under itself");
  expect_error([&] { move("a", std::nullopt, "ghost"); }, "the book has no page `ghost`");
  EXPECT_EQ(read_text(book() / "a.md"), "# A\n");
  EXPECT_TRUE(renamed_events().empty());
}

TEST_F(MovePages, ATakenTargetRefusesTheWholeListBeforeAnythingChanges) {
  write_text(book() / "intro.md", "[a](a.md) [b](b.md)\n");
  write_text(book() / "a.md", "# A\n");
  write_text(book() / "b.md", "# B\n");
  write_text(book() / "done" / "b.md", "# Taken\n");
  open_book();
  auto [document, loaded_book] = loaded();
  expect_error(
      [&] {
        // The free target comes first on purpose: if each target were checked just before its own
        // move, `a.md` would already be gone when `b.md` is refused.
        move_pages_with_links(*state_, document, *loaded_book,
                              {{book() / "a.md", book() / "done" / "a.md"}, {book() / "b.md", book() / "done" / "b.md"}},
                              true);
      },
      (book() / "done" / "b.md").string() + " exists already");
  EXPECT_TRUE(stdfs::exists(book() / "a.md"));
  EXPECT_EQ(read_text(book() / "intro.md"), "[a](a.md) [b](b.md)\n");
}

// A move that fails in the middle leaves links, files and thread keys in agreement:
// what moved is followed, what stayed is still named where it lies.
TEST_F(MovePages, AFailedMoveRewritesOnlyWhatMoved) {
  write_text(book() / "intro.md", "[a](a.md) [b](b.md)\n");
  write_text(book() / "a.md", "# A\n");
  write_text(book() / "b.md", "# B\n");
  // `blocked/b.md` does not exist, so the check for taken targets lets it pass. The move fails
  // only later, when a folder is needed where this file lies, and by then `a.md` has moved.
  write_text(book() / "blocked", "a file where a folder should be\n");
  open_book();
  add_thread("c1", {"a"}, 1);
  add_thread("c2", {"b"}, 2);
  auto [document, loaded_book] = loaded();
  // The error still reaches the caller, after links and threads were brought in line with the one
  // file that moved.
  EXPECT_THROW(move_pages_with_links(*state_, document, *loaded_book,
                                     {{book() / "a.md", book() / "done" / "a.md"},
                                      {book() / "b.md", book() / "blocked" / "b.md"}},
                                     true),
               Error);
  EXPECT_TRUE(stdfs::exists(book() / "done" / "a.md"));
  EXPECT_TRUE(stdfs::exists(book() / "b.md"));
  // One line holds both cases: the link to the moved page is rewritten and the link beside it is
  // left alone.
  EXPECT_EQ(read_text(book() / "intro.md"), "[a](done/a.md) [b](b.md)\n");
  EXPECT_EQ(thread_page(0), "done/a");
  EXPECT_EQ(thread_page(1), "b");
}

TEST_F(MovePages, ThreadTextsAndLinkedFilesFollowAndTheFlagOffRewritesNoLink) {
  write_text(book() / "intro.md", "[Plan](notes/plan.md)\n");
  // The path counts from the page's folder, so from `notes` two steps up lead out of the book to
  // `common`.
  write_text(book() / "notes" / "plan.md", "---\nfile: ../../common/design.md\n---\n# Plan\n");
  write_text(dir_ / "common" / "design.md", "# Design\n");
  open_book();
  add_thread("c1", {"notes/plan"}, 1);
  // The link in a thread's text is written from the top of the book, not from the folder of the
  // page the thread is on.
  state_->lock_store()->comments[0].body = "see [it](notes/plan.md)";
  auto [document, loaded_book] = loaded();
  const auto counts = move_pages_with_links(*state_, document, *loaded_book,
                                            {{book() / "notes" / "plan.md", book() / "notes" / "deep" / "plan.md"}},
                                            true);
  EXPECT_EQ(counts, (LinkMoveCounts{2, 1}));
  EXPECT_EQ(state_->lock_store()->comments[0].body, "see [it](notes/deep/plan.md)");
  // The page now lies one folder deeper, so the path to the same outside file needs a third `../`.
  EXPECT_EQ(read_text(book() / "notes" / "deep" / "plan.md"), "---\nfile: ../../../common/design.md\n---\n# Plan\n");

  // The first book still lists the page under `notes`, so the second move needs a fresh one.
  auto [again, book_now] = loaded();
  // With the flag off the file and the thread keys still move; only the rewriting of links is left
  // out.
  const auto off = move_pages_with_links(*state_, again, *book_now,
                                         {{book() / "notes" / "deep" / "plan.md", book() / "plan.md"}}, false);
  EXPECT_EQ(off.links, 0u);
  EXPECT_EQ(off.threads, 1u);
  // The link keeps naming the place the page has just left, which is what the flag asks for.
  EXPECT_EQ(read_text(book() / "intro.md"), "[Plan](notes/deep/plan.md)\n");
  EXPECT_EQ(thread_page(0), "plan");
}

// A page that shows a file under the home still shows it after a move: its "~/" names
// the home, so the new value is the way from the new folder to that file, not to a
// folder "~" beside the old place (which lies in the book and shows nothing).
TEST_F(MovePages, ALinkedFileUnderTheHomeIsNamedFromTheNewFolder) {
  write_text(dir_ / "home" / "notes" / "z2.md", "# Z2\n");
  write_text(book() / "z2.md", "---\nfile: \"~/notes/z2.md\"\n---\n");
  // Gives the book a folder `sub`, since a move into a folder the book does not have is refused.
  write_text(book() / "sub" / "other.md", "# Other\n");
  open_book();
  EXPECT_EQ(move("z2", "sub").page, "sub/z2");
  // From `sub`, one step up is the book and the second is the folder that holds both the book and
  // the home.
  EXPECT_EQ(markdown::split_front_matter(read_text(book() / "sub" / "z2.md")).front_matter.file,
            "../../home/notes/z2.md");
  // Loading the book again proves that the written value really leads to the file, not only that
  // its text looks right.
  auto [document, loaded_book] = loaded();
  // Points into the outline of loaded_book, so it is valid only while that book is held.
  const model::PageEntry* shown = nullptr;
  for (const auto& page : loaded_book->outline.pages) {
    if (page.id == "sub/z2") shown = &page;
  }
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->file, dir_ / "home" / "notes" / "z2.md");
  // The label is still the short form from the home, although the front matter now holds a
  // relative path.
  EXPECT_EQ(shown->file_label, "~/notes/z2.md");
  // A link that led nowhere would show up as a diagnostic, so each one fails the test with its own
  // message.
  for (const auto& warning : loaded_book->outline.diagnostics) ADD_FAILURE() << warning.message;
}

// A move reads only the pages whose links lead to what moved: every page the rewriting
// of all pages would change is changed, in whichever form its link is written.
TEST_F(MovePages, EveryPageWithALinkToTheMovedFileIsRewritten) {
  // Each entry becomes the text of one page, p0 to p7. `%61` is the percent-encoded `a` and
  // `deep/../a.md` normalizes to `a.md`, so both lead to the moved file without naming it plainly.
  // The last entry links only to `b.md` and is the one that must stay.
  const std::vector<std::string> forms = {
      "[a](a.md)\n",
      "![a](a.md#top)\n",
      "[r]: a.md\n\nSee [r].\n",
      "<img src=\"a.md\"> <a href=\"./a.md\">a</a>\n",
      "```embed\nsrc: a.md\n```\n",
      "---\nParent: a.md\n---\n# Sub\n",
      "[a](%61.md) [far](deep/../a.md)\n",
      "[b](b.md) and no link to a\n",
  };
  write_text(book() / "a.md", "# A\n");
  write_text(book() / "b.md", "# B\n");
  for (std::size_t i = 0; i < forms.size(); ++i) write_text(book() / ("p" + std::to_string(i) + ".md"), forms[i]);
  open_book();
  auto [document, loaded_book] = loaded();
  // Paths are compared in normalized form, as text, so detours such as `deep/..` match without
  // that folder existing.
  const auto from = (book() / "a.md").lexically_normal();
  // Answers with the new path for the moved file and with nothing for a path that did not move.
  const book::MovedFiles moved = [&](const stdfs::path& path) -> std::optional<stdfs::path> {
    if (path.lexically_normal() == from) return book() / "done" / "a.md";
    return std::nullopt;
  };
  // The expected texts come from running the rewriting over all pages before the move, so the test
  // finds a page that the narrower search for links passed over.
  std::vector<std::string> expected;
  std::size_t links = 0;
  for (const auto& form : forms) {
    auto rewritten = book::rewrite_links_for_move(form, book(), book(), moved);
    links += rewritten.changed;
    expected.push_back(rewritten.text);
  }
  const auto counts =
      move_pages_with_links(*state_, document, *loaded_book, {{book() / "a.md", book() / "done" / "a.md"}}, true);
  EXPECT_EQ(counts.links, links);
  for (std::size_t i = 0; i < forms.size(); ++i)
    EXPECT_EQ(read_text(book() / ("p" + std::to_string(i) + ".md")), expected[i]) << forms[i];
  // Makes sure the comparison is not between unchanged texts: at least the plain link must differ.
  EXPECT_NE(expected[0], forms[0]);
}

TEST_F(MovePages, StayingInItsFolderAPageGetsNewOrderNumbers) {
  write_text(book() / "a.md", "# A\n");
  write_text(book() / "b.md", "# B\n");
  write_text(book() / "c.md", "---\nparent: a.md\n---\n# C\n");
  open_book();
  // Neither folder nor parent is named, so `c` stays in its folder, loses its parent line and
  // stands before `a`. The order becomes c, a, b, numbered 1, 2, 3.
  const auto result = move("c", std::nullopt, std::nullopt, "a");
  EXPECT_EQ(result.page, "c");
  // A move that only changes the order hands out no undo token.
  EXPECT_FALSE(result.undo);
  EXPECT_EQ(read_text(book() / "c.md"), "---\norder: 1\n---\n# C\n");
  // A page without front matter gets a new block and a blank line after it; `c.md` had a block
  // already and gains no blank line.
  EXPECT_EQ(read_text(book() / "a.md"), "---\norder: 2\n---\n\n# A\n");
  EXPECT_EQ(read_text(book() / "b.md"), "---\norder: 3\n---\n\n# B\n");
  EXPECT_TRUE(renamed_events().empty());
  EXPECT_FALSE(stdfs::exists(book() / "zenip.toml")) << "a list of pages only never makes the book file";
}

TEST_F(MovePages, TheOrderPassNumbersPagesAndFolders) {
  write_text(book() / "intro.md", "---\norder: 1\n---\n# Intro\n");
  write_text(book() / "notes.md", "# Notes\n");
  // The missing line break at the end is deliberate: the added section must still start on a line
  // of its own.
  write_text(book() / "zenip.toml", "title = \"Book\"");
  open_book();
  const std::string intro_before = read_text(book() / "intro.md");
  // Pages and folders share one count: intro gets 1, spec 2 and notes 3. A page's number goes into
  // its front matter, a folder's into the book file.
  write_page_order(*state_, book(),
                   {PageItem{"intro", book() / "intro.md"}, FolderItem{"spec"}, PageItem{"notes", book() / "notes.md"}},
                   {});
  EXPECT_EQ(read_text(book() / "intro.md"), intro_before);
  EXPECT_EQ(read_text(book() / "notes.md"), "---\norder: 3\n---\n\n# Notes\n");
  EXPECT_EQ(read_text(book() / "zenip.toml"), "title = \"Book\"\n\n[[sections]]\nid = \"spec\"\norder = 2\n");
  // The entry for `spec` is changed in place from 2 to 1, and `other`, which has none yet, is
  // added at the end.
  write_page_order(*state_, book(), {FolderItem{"spec"}, FolderItem{"other"}}, {});
  EXPECT_EQ(read_text(book() / "zenip.toml"),
            "title = \"Book\"\n\n[[sections]]\nid = \"spec\"\norder = 1\n\n[[sections]]\nid = \"other\"\norder = 2\n");
}

TEST_F(MovePages, AnUnreadableBookFileIsNeverReplaced) {
  // The byte 0xFF never occurs in valid UTF-8, so the file cannot be read as text and the pass
  // must stop before it writes.
  write_text(book() / "zenip.toml", "title = \"\xff\"\n");
  expect_error([&] { write_page_order(*state_, book(), {FolderItem{"spec"}}, {}); },
               "reading " + (book() / "zenip.toml").string() + ": stream did not contain valid UTF-8");
  EXPECT_EQ(read_text(book() / "zenip.toml"), "title = \"\xff\"\n");
}

TEST_F(MovePages, AFolderFilledByAPropertyTakesPagesOnlyThroughIt) {
  write_text(book() / "zenip.toml",
             "[[properties]]\nname = \"Status\"\nfile_into = { Done = \"done\" }\n");
  write_text(book() / "plan.md", "# Plan\n");
  // Makes `other` a real folder, so the refusal below comes from the property rule and not from a
  // missing folder.
  write_text(book() / "other" / "x.md", "# X\n");
  write_text(book() / "done" / "old.md", "---\nStatus: Done\n---\n# Old\n");
  open_book();
  const auto result = move("plan", "done");
  EXPECT_EQ(result.page, "done/plan");
  EXPECT_EQ(result.filed, "Status: Done");
  // Moving into the folder sets the value that `file_into` maps to it, so the page's place and its
  // Status agree.
  EXPECT_EQ(read_text(book() / "done" / "plan.md"), "---\nStatus: Done\n---\n\n# Plan\n");
  // Moved out by its folder alone, the page would keep a Status that still files it under `done`.
  expect_error([&] { move("done/plan", "other"); }, "Done fills by Status: change the page's Status to take it out");
  EXPECT_TRUE(stdfs::exists(book() / "done" / "plan.md"));
}

}  // namespace
}  // namespace zenip::server::pages::testing
