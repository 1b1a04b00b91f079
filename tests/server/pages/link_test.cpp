// Linking outside markdown files as pages, pointing a linked page elsewhere, taking it
// out again and revealing its file, on real files with a real server state.
#include <gtest/gtest.h>

#include "model/events/event.hpp"
#include "server/pages/pages.hpp"
#include "page_fixture.hpp"

namespace zenip::server::pages::testing {
namespace {

// Fixture for pages that show a file from outside the book. It keeps the outside files beside the
// book folder and wraps the link call, so that each test states only the arguments it is about.
class LinkPages : public PageFixture {
 protected:
  // The book is not opened here: each test writes the extra files it needs first and then calls
  // open_book() itself.
  void SetUp() override {
    PageFixture::SetUp();
    stdfs::create_directories(outside());
    write_text(outside() / "notes.md", "# Notes\n\nOutside text.\n");
    write_text(book() / "design.md", "# Design\n");
  }
  // The tests expect stored paths such as `../elsewhere/notes.md`, so this folder has to stay a
  // sibling of book(). Moving or renaming it changes the front matter the tests compare.
  stdfs::path outside() const { return dir_ / "elsewhere"; }
  model::PageLinkResult link(const stdfs::path& path, std::optional<std::string> title = std::nullopt,
                             std::optional<std::string> parent = std::nullopt,
                             std::optional<std::string> page = std::nullopt) {
    return handle_page_link(*state_, {document_, path, std::move(title), std::move(parent), std::move(page)});
  }
  // Adds one for each event whose payload is a PageCreated, the bool counting as 0 or 1. Tests
  // compare the total itself, not a difference, so opening the book must add no such event.
  std::size_t created_events() {
    std::size_t count = 0;
    for (const auto& event : state_->lock_store()->events) count += std::holds_alternative<model::PageCreated>(event.payload);
    return count;
  }

  // Member initializers run when the fixture is constructed, so both variables are set before
  // SetUp and before any server call. The reveal test reads its log from this home.
  ScopedEnv zenip_home_{"ZENIP_HOME", (dir_ / "zenip").string()};
  ScopedEnv no_desktop_{"ZENIP_NO_DESKTOP", "1"};
};

TEST_F(LinkPages, ANewLinkedPageIsFrontMatterOnlyAndASecondLinkAnswersAlready) {
  open_book();
  const auto first = link(outside() / "notes.md", std::string("  "), std::string("design"));
  EXPECT_EQ(first.page, "notes");
  EXPECT_EQ(first.path, "../elsewhere/notes.md");
  EXPECT_EQ(first.file, outside() / "notes.md");
  EXPECT_FALSE(first.already);
  // A blank title writes none; the parent is named by its file.
  EXPECT_EQ(read_text(book() / "notes.md"), "---\nfile: ../elsewhere/notes.md\nparent: design.md\n---\n");
  EXPECT_EQ(created_events(), 1u);

  // Neither title nor parent is given this time: the file alone is enough to find the page that
  // shows it.
  const auto again = link(outside() / "notes.md");
  EXPECT_TRUE(again.already);
  EXPECT_EQ(again.page, "notes");
  EXPECT_EQ(again.path, "../elsewhere/notes.md");
  EXPECT_EQ(created_events(), 1u) << "the second link writes nothing";
  EXPECT_EQ(read_text(outside() / "notes.md"), "# Notes\n\nOutside text.\n");
}

TEST_F(LinkPages, ANameTakenGetsTheNextNumber) {
  write_text(book() / "notes.md", "# Our notes\n");
  open_book();
  // `notes` belongs to a page of the book, so the new page becomes `notes-2`, numbering from 2,
  // and the existing file keeps its text.
  const auto linked = link(outside() / "notes.md", std::string("Their notes"));
  EXPECT_EQ(linked.page, "notes-2");
  EXPECT_EQ(read_text(book() / "notes.md"), "# Our notes\n");
  EXPECT_EQ(read_text(book() / "notes-2.md"), "---\nfile: ../elsewhere/notes.md\ntitle: Their notes\n---\n");
}

TEST_F(LinkPages, RefusalsWriteNothing) {
  write_text(outside() / "plain.txt", "text\n");
  write_text(book() / "inside.md", "# Inside\n");
  open_book();
  const std::string book_path = book().string();
  const std::string away = outside().string();
  // One refused call: `page` empty asks for a new linked page, `page` set asks to point that page
  // at `path`.
  struct Case {
    stdfs::path path;
    std::optional<std::string> page;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"elsewhere/notes.md", std::nullopt,
       "elsewhere/notes.md is relative. The server needs an absolute path; the zenip CLI resolves relative paths "
       "against the directory it runs in"},
      {outside() / "gone.md", std::nullopt, away + "/gone.md is no file"},
      {outside(), std::nullopt, away + " is no file"},
      {outside() / "plain.txt", std::nullopt, away + "/plain.txt is no markdown file, only .md files become pages"},
      {book() / "inside.md", std::nullopt, book_path + "/inside.md lies in the book already, it is a page of it"},
      {outside() / "notes.md", std::string("nope"), "the book has no page `nope`"},
      {outside() / "notes.md", std::string("design"), "`design` shows no file, it is a page of the book"},
  };
  for (const auto& c : cases) expect_error([&] { link(c.path, std::nullopt, std::nullopt, c.page); }, c.message);
  // An unknown parent is refused with the same words as an unknown page. The two checks below come
  // after every refusal, so they cover this one too.
  expect_error([&] { link(outside() / "notes.md", std::nullopt, std::string("nope")); }, "the book has no page `nope`");
  EXPECT_EQ(created_events(), 0u);
  EXPECT_FALSE(stdfs::exists(book() / "notes.md"));
}

TEST_F(LinkPages, ALinkedPageIsPointedAtAnotherFileUnlessAnotherPageShowsIt) {
  write_text(outside() / "other.md", "# Other\n");
  write_text(outside() / "third.md", "# Third\n");
  open_book();
  link(outside() / "notes.md");
  link(outside() / "other.md");
  // The refusal names the page that holds the file, `other`, and not the page being pointed
  // elsewhere.
  expect_error([&] { link(outside() / "other.md", std::nullopt, std::nullopt, std::string("notes")); },
               "`other` shows " + (outside() / "other.md").string() + " already");
  // The page keeps its key `notes` although it now shows third.md; only the `file:` line changes.
  const auto moved = link(outside() / "third.md", std::nullopt, std::nullopt, std::string("notes"));
  EXPECT_EQ(moved.page, "notes");
  EXPECT_FALSE(moved.already);
  EXPECT_EQ(read_text(book() / "notes.md"), "---\nfile: ../elsewhere/third.md\n---\n");
  EXPECT_EQ(created_events(), 2u) << "pointing elsewhere announces no new page";
}

TEST_F(LinkPages, UnlinkByFileOrKeyArchivesThePageAndKeepsTheFile) {
  open_book();
  link(outside() / "notes.md");
  expect_error([&] { handle_page_unlink(*state_, {document_, std::nullopt, std::nullopt}); }, "name the page or its file");
  expect_error([&] { handle_page_unlink(*state_, {document_, std::nullopt, book() / "design.md"}); },
               "`design` shows no file, it is a page of the book");
  // other.md is never written in this test, and the answer is still that no page shows it, not
  // that the file is missing.
  expect_error([&] { handle_page_unlink(*state_, {document_, std::nullopt, outside() / "other.md"}); },
               "no page of " + document_ + " shows " + (outside() / "other.md").string());
  expect_error([&] { handle_page_unlink(*state_, {document_, std::string("nope"), std::nullopt}); },
               document_ + " has no page `nope`");
  // Runs after four refusals, so it also shows that none of them took the page out.
  const auto unlinked = handle_page_unlink(*state_, {document_, std::nullopt, outside() / "notes.md"});
  EXPECT_EQ(unlinked.page, "notes");
  EXPECT_EQ(unlinked.path, "../elsewhere/notes.md");
  // An assertion that stops the test, because the lines below dereference the value.
  ASSERT_TRUE(unlinked.archived);
  EXPECT_TRUE(unlinked.archived->starts_with("archive/")) << *unlinked.archived;
  EXPECT_FALSE(stdfs::exists(book() / "notes.md"));
  // The archived key carries no extension, so `.md` is added to reach the file.
  EXPECT_TRUE(stdfs::exists(book() / (*unlinked.archived + ".md")));
  EXPECT_EQ(read_text(outside() / "notes.md"), "# Notes\n\nOutside text.\n");
  // A later link makes a new page.
  EXPECT_FALSE(link(outside() / "notes.md").already);
}

TEST_F(LinkPages, RevealWritesTheDesktopLogWhileTheDesktopIsOff) {
  open_book();
  link(outside() / "notes.md");
  EXPECT_EQ(handle_page_reveal(*state_, {document_, "notes"}), outside() / "notes.md");
  // The whole log is compared, so one reveal must write exactly one line.
  EXPECT_EQ(read_text(dir_ / "zenip" / "desktop.log"), "reveal " + (outside() / "notes.md").string() + "\n");
  expect_error([&] { handle_page_reveal(*state_, {document_, "design"}); },
               "`design` shows no file from outside the book");
  // The page stays in the book while its target goes, so the refusal comes from looking for the
  // file at the time of the call.
  stdfs::remove(outside() / "notes.md");
  expect_error([&] { handle_page_reveal(*state_, {document_, "notes"}); },
               (outside() / "notes.md").string() + " is missing");
}

}  // namespace
}  // namespace zenip::server::pages::testing
