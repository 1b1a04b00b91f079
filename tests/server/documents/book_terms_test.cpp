// The words open books lend to dictation, on a real book in a temporary folder and a
// real server state: the book behind a document, the names a book defines, and which
// books a changed markdown page concerns.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "server/dictation_feature/book_terms.hpp"
#include "server/dictation_feature/open_books.hpp"
#include "server/documents/documents.hpp"
#include "server/documents/file_watch.hpp"
#include "server/state/server_state.hpp"
#include "support/scoped.hpp"

namespace zenip::server {
namespace {

namespace stdfs = std::filesystem;
using testing::TempDir;
using testing::write_text;
using Texts = std::vector<std::string>;
using dictation::books_of_changed_markdown;
using dictation::open_books_for_dictation;

// The book on disk is complete before each test, but no document is open until a test calls
// `open`. Terms can be collected from the folder alone, while the lookups by document or by
// changed page need the open documents in the state.
class BookTermsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    stdfs::create_directories(dir_ / "home");
    state_ = new_server_state(dir_ / "home" / "state.json");
    write_text(book() / "index.md", "# Start here\n\nWelcome.\n");
    write_text(book() / "plans" / "roadmap.md", "# Roadmap\n\nWhat comes.\n");
    // Slot has two other spellings in its brackets and Lane has none, so both forms of a glossary
    // heading are read.
    write_text(book() / "glossary.md",
               "# Glossary\n\n## Slot (Platz, Tastenplatz)\n\nA place for a key.\n\n## Lane\n\nA row of slots.\n");
    // This page has no text of its own: it shows a file beside the book, which lets the tests tell
    // a shown outside file from other.md, which no page names.
    write_text(book() / "story.md", "---\nfile: ../outside/story.md\ntitle: The story\n---\n");
    write_text(dir_ / "outside" / "story.md", "# The story\n\nOnce.\n");
    write_text(dir_ / "outside" / "other.md", "# Other\n");
    write_text(book() / ".git" / "notes.md", "# Hidden\n");
    write_text(dir_ / "flow.mmd", "graph TD\n  a --> b\n");
  }
  stdfs::path book() const { return dir_ / "book"; }
  // Commits straight to the state with no server running. The session is optional, and a different
  // one gives a second document on the same folder.
  std::string open(const stdfs::path& path, std::string format, std::optional<std::string> session = std::nullopt) {
    return commit_document_open(*state_, path, session, "Handbook", std::move(format), std::nullopt);
  }
  // Keeps the folders in the order answered and with repeats, so a book listed twice would fail
  // the comparison.
  std::vector<stdfs::path> folders_for(const stdfs::path& changed) {
    std::vector<stdfs::path> folders;
    for (const auto& entry : books_of_changed_markdown(*state_, changed)) folders.push_back(entry.folder);
    return folders;
  }

  TempDir dir_;
  std::shared_ptr<ServerState> state_;
};

TEST_F(BookTermsTest, TheBookNamesItsGlossaryTermsThenItsPageTitles) {
  // No document is open here: the state and the folder are enough.
  const auto terms = dictation::collect_book_terms(*state_, book());
  // Each term is followed by its other spellings; the pages come after, in book order
  // (the pages of a folder after those beside it, the glossary page last).
  EXPECT_EQ(terms, (Texts{"Slot", "Platz", "Tastenplatz", "Lane", "Start here", "The story", "Roadmap", "Glossary"}));
}

TEST_F(BookTermsTest, TheBookOfADocumentIsFoundByIdOrPathAndOnlyForBooks) {
  const auto book_id = open(book(), "book");
  const auto diagram_id = open(dir_ / "flow.mmd", "mermaid");
  const dictation::BookOfDocument expected{book(), "Handbook"};
  // An id and a folder path lead to the same book, while a diagram and an unknown id both give
  // nothing and raise no error.
  EXPECT_EQ(dictation::book_of_document(*state_, book_id), expected);
  EXPECT_EQ(dictation::book_of_document(*state_, book().string()), expected);
  EXPECT_EQ(dictation::book_of_document(*state_, diagram_id), std::nullopt);
  EXPECT_EQ(dictation::book_of_document(*state_, "d99"), std::nullopt);
}

TEST_F(BookTermsTest, AChangedMarkdownPageConcernsEachBookHoldingItOnce) {
  open(book(), "book", "s1");
  open(book(), "book", "s2");  // a second document on the same folder
  open(dir_ / "flow.mmd", "mermaid");

  struct Case {
    const char* name;
    stdfs::path changed;
    bool concerns_book;
  };
  // The decision rests on the path, not on the file being there: plans/new.md is never written and
  // still concerns the book. Only the exact ending `.md` after a name counts, so README.MD,
  // notes.markdown and a bare `.md` do not.
  const Case cases[] = {
      {"a page of the book", book() / "plans" / "roadmap.md", true},
      {"a new page not yet in the book", book() / "plans" / "new.md", true},
      {"a path with dot pieces", book() / "plans" / ".." / "index.md", true},
      {"a file the book shows from outside", dir_ / "outside" / "story.md", true},
      {"a markdown file beside it the book does not show", dir_ / "outside" / "other.md", false},
      {"the extension in capitals", book() / "README.MD", false},
      {"the long extension", book() / "notes.markdown", false},
      {"a name that is only the extension", book() / ".md", false},
      {"no markdown at all", book() / "zenip.toml", false},
      {"inside a hidden folder", book() / ".git" / "notes.md", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto folders = folders_for(c.changed);
    EXPECT_EQ(folders, c.concerns_book ? std::vector<stdfs::path>{book()} : std::vector<stdfs::path>{});
  }
  // One entry for two documents on the folder, carrying the same terms as a direct collection.
  const auto entries = books_of_changed_markdown(*state_, book() / "index.md");
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].terms, dictation::collect_book_terms(*state_, book()));
}

TEST_F(BookTermsTest, OpenBooksAreIndexedOnceEachWithTheFilesTheirPagesShow) {
  EXPECT_TRUE(open_books_for_dictation(*state_).empty());
  open(dir_ / "flow.mmd", "mermaid");
  open(book(), "book", "s1");
  open(book(), "book", "s2");
  const auto second = dir_ / "second";
  write_text(second / "only.md", "# Only page\n");
  open(second, "book");

  // Four documents are open, but the diagram is no book and two of them share a folder, so two
  // books remain, in the order they were opened.
  const auto books = open_books_for_dictation(*state_);
  ASSERT_EQ(books.size(), 2u);
  EXPECT_EQ(books[0].root, book());
  // The linked page stands for the file it shows; the others for themselves.
  const std::vector<stdfs::path> files = {book() / "index.md", dir_ / "outside" / "story.md",
                                          book() / "plans" / "roadmap.md", book() / "glossary.md"};
  // story.md of the book appears as outside/story.md, in the place its page has in book order, and
  // the page under .git is left out.
  EXPECT_EQ(books[0].files, files);
  EXPECT_EQ(books[0].terms, dictation::collect_book_terms(*state_, book()));
  EXPECT_EQ(books[1].root, second);
  EXPECT_EQ(books[1].files, std::vector<stdfs::path>{second / "only.md"});
  EXPECT_EQ(books[1].terms, Texts{"Only page"});
}

TEST_F(BookTermsTest, AClosedBookIsGivenNoTerms) {
  const auto id = open(book(), "book");
  // Shows first that the open book is found, so the empty answer below can come only from closing
  // it.
  ASSERT_EQ(folders_for(book() / "index.md").size(), 1u);
  {
    // The lock is held for this block only and released at its end, before `folders_for` asks the
    // same state again.
    auto store = state_->lock_store();
    for (auto& document : store->documents) {
      if (document.id == id) document.closed = true;
    }
  }
  EXPECT_TRUE(folders_for(book() / "index.md").empty());
}

}  // namespace
}  // namespace zenip::server
