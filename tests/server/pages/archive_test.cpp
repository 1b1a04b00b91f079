// Archiving, restoring, deleting and undeleting pages, and their facts, on real files
// with a real server state; archive stamps on a fixed server clock in UTC.
#include <gtest/gtest.h>

#include "core/trash.hpp"
#include "model/events/event.hpp"
#include "server/pages/page_files.hpp"
#include "server/pages/pages.hpp"
#include "server/state/clock.hpp"
#include "page_fixture.hpp"

namespace zenip::server::pages::testing {
namespace {

// Calls the page handlers directly on the fixture's state, with no server in between. The wrappers
// fill in the document, so a test writes its files and opens the book before it uses them.
class ArchivePages : public PageFixture {
 protected:
  // The override is not tied to one state, so it is taken back here to keep the fixed time out of
  // tests that run later.
  void TearDown() override { set_clock_override(std::nullopt); }
  // The clock runs on from where it is set, so it is set again just before each archive:
  // the book's opening on a busy machine must not carry the stamp into the next second.
  model::PageResult archive(const std::string& page) {
    set_clock_override("2026-06-17T10:00:00Z");
    return handle_page_archive(*state_, {document_, page});
  }
  model::PageResult restore(const std::string& page) { return handle_page_restore(*state_, {document_, page}); }
  model::PageResult remove(const std::string& page) { return handle_page_delete(*state_, {document_, page}); }
  // Takes no document: the token alone finds the delete to undo.
  model::PageResult undelete(const std::string& token) { return handle_page_undelete(*state_, {token}); }
  // Picks the archive events out of the store's log and returns copies in log order, so element 0
  // is the earliest archive.
  std::vector<model::PageArchived> archived_events() {
    std::vector<model::PageArchived> found;
    for (const auto& event : state_->lock_store()->events) {
      if (const auto* payload = std::get_if<model::PageArchived>(&event.payload)) found.push_back(*payload);
    }
    return found;
  }
};

// The fixed time above as a folder name: 10:00:00 on 2026-06-17 becomes 2026-06-17-100000.
constexpr auto stamp = "2026-06-17-100000";

// Each archive gets a folder of its own. The second one in the same second finds the stamp taken
// and appends -2, so b does not land beside a.
TEST_F(ArchivePages, ArchivesInOneSecondGetTheStampAndStampTwo) {
  write_text(book() / "a.md", "# A\n\nText.\n");
  write_text(book() / "b.md", "# B\n\nText.\n");
  write_text(book() / "c.md", "See [A](a.md).\n");
  open_book();
  const auto first = archive("a");
  EXPECT_EQ(first.page, std::string("archive/") + stamp + "/a");
  EXPECT_FALSE(first.deleted);
  EXPECT_EQ(archive("b").page, std::string("archive/") + stamp + "-2/b");
  EXPECT_TRUE(stdfs::exists(book() / "archive" / (std::string(stamp) + "-2") / "b.md"));
  EXPECT_EQ(read_text(book() / "c.md"), "See [A](a.md).\n") << "links keep naming the former place";
  ASSERT_EQ(archived_events().size(), 2u);
  // The event names the page by its former key, not by its place in the archive.
  EXPECT_EQ(archived_events()[0].page, "a");
  // An archived page no longer counts as a page of the book, so it cannot be archived a second
  // time.
  expect_error([&] { archive(first.page); }, "the book has no page `" + first.page + "`");
}

// Both pages hold a heading and nothing else. The thread on kept is all that makes it go to the
// archive instead of the trash.
TEST_F(ArchivePages, ABarePageGoesToTheTrashUnlessAThreadHangsOnIt) {
  write_text(book() / "bare.md", "# Bare\n");
  write_text(book() / "kept.md", "# Kept\n");
  open_book();
  add_thread("c1", {"kept"}, 1);
  const auto trashed = archive("bare");
  EXPECT_TRUE(trashed.deleted);
  // An undo token comes with the trashed page, and no archive event is logged for it.
  ASSERT_TRUE(trashed.undo);
  EXPECT_TRUE(stdfs::exists(trash() / "files" / "bare.md"));
  EXPECT_TRUE(archived_events().empty());
  const auto kept = archive("kept");
  EXPECT_FALSE(kept.deleted);
  EXPECT_EQ(kept.threads, 1u);
  // The thread follows its page: its context now holds the key in the archive, not `kept`.
  EXPECT_EQ(state_->lock_store()->comments[0].context[0], model::ContextEntry(model::ContextPage{kept.page}));
}

// deep hangs under step and step under setup, so archiving setup must walk more than one level to
// find both.
TEST_F(ArchivePages, APageGoesWithItsSubPagesAndComesBackBesideANewOne) {
  write_text(book() / "guides" / "setup.md", "# Setup\n\nSee [step](step.md).\n");
  write_text(book() / "guides" / "step.md", "---\nparent: setup.md\n---\n# Step\n\nDo.\n");
  write_text(book() / "guides" / "deep.md", "---\nparent: step.md\n---\n# Deep\n\nMore.\n");
  open_book();
  const auto archived = archive("guides/setup");
  EXPECT_EQ(archived.sub_pages, 2u);
  ASSERT_EQ(archived_events().size(), 1u);
  // One event covers the whole move. It lists the sub pages with a parent ahead of its own child.
  EXPECT_EQ(archived_events()[0].sub_pages, (std::vector<std::string>{"guides/step", "guides/deep"}));
  // Takes the former place before the restore. The restored page becomes setup-2 and the new one
  // is left alone, while the sub pages, whose places are free, return under their old names.
  write_text(book() / "guides" / "setup.md", "# New setup\n\nNew.\n");
  const auto restored = restore(archived.page);
  EXPECT_EQ(restored.page, "guides/setup-2");
  EXPECT_EQ(restored.sub_pages, 2u);
  EXPECT_EQ(restored.links, 0u);
  EXPECT_TRUE(stdfs::exists(book() / "guides" / "step.md"));
  EXPECT_TRUE(stdfs::exists(book() / "guides" / "deep.md"));
  EXPECT_FALSE(stdfs::exists(book() / "archive")) << "emptied archive folders go";
  // Restore wants the key inside the archive. The former key is refused, even though a page of
  // that name is in the book.
  expect_error([&] { restore("guides/setup"); }, "the archive has no page `guides/setup`");
}

// A thread is deleted when all its pages go, and kept when it also hangs on another page or on
// none. The facts count 3 threads (c1, c2, c4), but the delete takes 2, as c2 also belongs to
// other.
TEST_F(ArchivePages, DeleteTakesSubPagesAndTheirOwnThreadsUndeleteBringsThemBack) {
  write_text(book() / "plan.md", "# Plan\n\nText.\n");
  write_text(book() / "one.md", "---\nparent: plan.md\n---\n# One\n\nText.\n");
  write_text(book() / "two.md", "---\nparent: plan.md\n---\n# Two\n\nText.\n");
  write_text(book() / "other.md", "# Other\n\nText.\n");
  open_book();
  const auto archived = archive("plan");
  const std::string base = std::string("archive/") + stamp + "/";
  // The last number sets the order of the threads: after the undelete they are listed as 5, 10,
  // 20, 30, 40, which is c4, c2, c3, c1, c5.
  add_thread("c1", {base + "plan"}, 30);
  add_thread("c2", {base + "one", "other"}, 10);
  add_thread("c3", {}, 20);
  add_thread("c4", {base + "two"}, 5);
  add_thread("c5", {"other"}, 40);
  const auto facts = handle_page_facts(*state_, {document_, archived.page});
  EXPECT_EQ(facts.sub_pages, 2u);
  EXPECT_EQ(facts.threads, 3u);

  const auto deleted = remove(archived.page);
  EXPECT_EQ(deleted.sub_pages, 2u);
  EXPECT_EQ(deleted.threads, 2u);
  // The flag stays false although the files are in the trash. The token is what tells that the
  // delete can be undone.
  EXPECT_FALSE(deleted.deleted);
  ASSERT_TRUE(deleted.undo);
  EXPECT_EQ(thread_ids(), (std::vector<std::string>{"c2", "c3", "c5"}));
  for (auto name : {"plan.md", "one.md", "two.md"}) {
    EXPECT_TRUE(stdfs::exists(trash() / "files" / name)) << name;
    // Each trashed file has a .trashinfo record beside it, named after the whole file name with
    // its ending.
    EXPECT_TRUE(stdfs::exists(trash() / "info" / (std::string(name) + ".trashinfo"))) << name;
  }
  EXPECT_FALSE(stdfs::exists(book() / "archive"));

  const auto back = undelete(*deleted.undo);
  EXPECT_EQ(back.page, base + "plan");
  EXPECT_EQ(back.threads, 2u);
  EXPECT_EQ(thread_ids(), (std::vector<std::string>{"c4", "c2", "c3", "c1", "c5"}));
  EXPECT_TRUE(stdfs::exists(book() / "archive" / stamp / "two.md"));
  // A token works once: after a successful undelete it is spent.
  expect_error([&] { undelete(*deleted.undo); }, "that delete can no longer be undone");
  // Delete takes archived pages only, so a page still in the book is refused.
  expect_error([&] { remove("other"); }, "the archive has no page `other`");
}

// The place of plan.md is free and that of one.md is taken. Moving files before checking all the
// places would bring back half of the delete.
TEST_F(ArchivePages, UndeleteChecksEveryPlaceFirstAndKeepsTheThreads) {
  write_text(book() / "plan.md", "# Plan\n\nText.\n");
  write_text(book() / "one.md", "---\nparent: plan.md\n---\n# One\n\nText.\n");
  open_book();
  const auto archived = archive("plan");
  add_thread("c1", {archived.page}, 1);
  const auto deleted = remove(archived.page);
  const auto taken = book() / "archive" / stamp / "one.md";
  write_text(taken, "someone else's\n");
  expect_error([&] { undelete(*deleted.undo); }, taken.string() + " exists already");
  EXPECT_TRUE(stdfs::exists(trash() / "files" / "plan.md")) << "nothing moved";
  EXPECT_EQ(read_text(taken), "someone else's\n");
  // The delete had taken c1 out of the store. It is back even though the undelete failed and the
  // files stayed in the trash.
  EXPECT_EQ(thread_ids(), (std::vector<std::string>{"c1"})) << "the conversations are not lost";
}

// The order of the list matters: the file that exists comes first, so it is already in the trash
// when the missing one fails. It must then return to its place, and its .trashinfo record must go.
TEST_F(ArchivePages, ADeleteThatFailsMidwayPutsTheTrashedFilesBack) {
  write_text(book() / "archive" / "plan.md", "# Plan\n");
  open_book();
  expect_error([&] { trash_page_files(*state_, book(), {book() / "archive" / "plan.md", book() / "gone.md"}); },
               "cannot move " + (book() / "gone.md").string() + " to " + (trash() / "files" / "gone.md").string() +
                   ": No such file or directory");
  EXPECT_EQ(read_text(book() / "archive" / "plan.md"), "# Plan\n");
  EXPECT_FALSE(stdfs::exists(trash() / "files" / "plan.md"));
  EXPECT_FALSE(stdfs::exists(trash() / "info" / "plan.md.trashinfo"));
}

// The numbers cover the page and its sub pages together. c1 on two and c2 on plan make 2 threads,
// and c3 hangs on neither.
TEST_F(ArchivePages, FactsCountThreadsSubPagesAndLinks) {
  write_text(book() / "plan.md", "# Plan\n\nText.\n");
  write_text(book() / "one.md", "---\nparent: plan.md\n---\n# One\n\n[up](plan.md)\n");
  write_text(book() / "two.md", "---\nparent: plan.md\n---\n# Two\n");
  write_text(book() / "other.md", "# Other\n\n[a](plan.md) and [b](./plan.md#x) and [c](one.md)\n");
  write_text(book() / "third.md", "# Third\n\n[p](plan.md)\n");
  open_book();
  add_thread("c1", {"two"}, 1);
  add_thread("c2", {"plan", "other"}, 2);
  add_thread("c3", {"other"}, 3);
  const auto facts = handle_page_facts(*state_, {document_, "plan"});
  EXPECT_EQ(facts.page, "plan");
  EXPECT_EQ(facts.path, "plan.md");
  EXPECT_EQ(facts.sub_pages, 2u);
  EXPECT_EQ(facts.threads, 2u);
  // Two links in other and one in third make 3. The link from one up to its parent is not counted,
  // nor is the one from other to one.
  EXPECT_EQ(facts.links, 3u);
  // Pages are named by title, and other appears once despite its two links.
  EXPECT_EQ(facts.linked_from, (std::vector<std::string>{"Other", "Third"}));
  const auto archived = archive("plan");
  const auto archived_facts = handle_page_facts(*state_, {document_, archived.page});
  EXPECT_EQ(archived_facts.links, 3u) << "links to the former place count";
  // Facts are given for pages in the book and in the archive alike. A key found in neither gets
  // the archive's message.
  expect_error([&] { handle_page_facts(*state_, {document_, "nope"}); }, "the archive has no page `nope`");
}

}  // namespace
}  // namespace zenip::server::pages::testing
