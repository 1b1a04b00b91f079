/*
 * Checks the plain word lists of dictation and the per-book dictionary built on them. The first
 * tests cover the helpers that work on text alone: reading a list, removing a word, checking a
 * term and hashing a path. The fixture then opens a dictionary for a temporary book and follows
 * three files that change together: the word list and the journals of added and deleted terms.
 * Adding, editing and deleting must keep the three consistent, and a file that cannot be read must
 * be reported and not overwritten.
 */
#include "dictation/word_files.hpp"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "core/error.hpp"
#include "core/fs.hpp"
#include "dictation/dictionary_terms.hpp"
#include "support/home_fixture.hpp"

namespace zenip::dictation {
namespace {

namespace stdfs = std::filesystem;
using settings::testing::HomeTest;
using Words = std::vector<std::string>;

// Turns an Error into its message so that tests can compare the exact text, or check against the
// marker that some error came. Exceptions of other types pass through and fail the test.
std::string failure(const std::function<void()>& work) {
  try {
    work();
  } catch (const Error& error) {
    return error.message();
  }
  return "(no error)";
}

// Lines are trimmed before the check for `#`, which makes an indented `#` line a comment too.
// Spaces inside a term stay.
TEST(WordList, TrimsAndSkipsCommentsAndEmptyLines) {
  EXPECT_EQ(read_word_list("  alpha  \r\n# names\n\n\tbeta\n   # also a comment\nGitHub Actions"),
            (Words{"alpha", "beta", "GitHub Actions"}));
}

// Removal drops each entry that matches without regard to ASCII case, here both spellings of
// `Kubernetes`. `ÄRGER` does not match `ärger`, because letters beyond ASCII must agree exactly.
TEST(WordList, RemovingFoldsOnlyAsciiLetters) {
  Words words{"Kubernetes", "kubectl", "KUBERNETES", "ärger"};
  remove_word(words, "kubernetes");
  EXPECT_EQ(words, (Words{"kubectl", "ärger"}));
  remove_word(words, "ÄRGER");
  EXPECT_EQ(words, (Words{"kubectl", "ärger"}));
}

TEST(WordList, CheckedTermsAreOneTrimmedLineNotStartingWithHash) {
  EXPECT_EQ(check_term("  Superwhisper \t"), "Superwhisper");
  // The check runs on the trimmed term, so `  # note` is refused although it starts with spaces. A
  // carriage return counts as a line break as well.
  for (std::string bad : {"", "   ", "  # note", "two\nlines", "a\rb"}) {
    EXPECT_EQ(failure([&] { check_term(bad); }), "a term is one line of text that does not start with #") << bad;
  }
}

// A key is a capital letter, at least one more capital or digit, a hyphen, and then digits up to
// the end. `A-1` fails because only one character stands before the hyphen.
TEST(WordList, TicketKeys) {
  for (std::string yes : {"ABC-123", "A1-7", "JIRA-1234"}) EXPECT_TRUE(is_ticket_key(yes)) << yes;
  for (std::string no : {"A-1", "ABC-", "abc-12", "ABC-12a", "1B-2", "AB_C-1", "ABC"}) {
    EXPECT_FALSE(is_ticket_key(no)) << no;
  }
}

// The key is a 64-bit hash written as 16 hex digits. The path is hashed as text without being
// normalised, so a trailing slash or another case gives a different key.
TEST(DictionaryKey, IsFnvOfThePathAsWritten) {
  EXPECT_EQ(dictionary_key("/a/book"), dictionary_key("/a/book"));
  EXPECT_EQ(dictionary_key("").size(), 16u);
  EXPECT_EQ(dictionary_key(""), "cbf29ce484222325");  // the offset basis: nothing hashed
  EXPECT_NE(dictionary_key("/a/book"), dictionary_key("/a/Book"));
  EXPECT_NE(dictionary_key("/a/book"), dictionary_key("/a/book/"));
}

// Opens a dictionary for an empty book. The helpers read and write its files directly, to set up a
// state and to see exactly what an operation wrote.
class DictionaryTest : public HomeTest {
 protected:
  void SetUp() override {
    HomeTest::SetUp();
    book_ = root_ / "book";
    stdfs::create_directories(book_);
    dictionary_ = *dictionary_of_book(book_);
  }
  std::string file(std::string_view name) const { return fs::read_file(dictionary_.folder / name); }
  void write(std::string_view name, std::string_view text) {
    fs::create_dirs(dictionary_.folder);
    fs::write_file_atomic(dictionary_.folder / name, text);
  }
  std::vector<DictionaryTerm> listing() const { return list_dictionary_terms(dictionary_); }

  stdfs::path book_;
  Dictionary dictionary_;
};

TEST_F(DictionaryTest, TheFolderLiesInTheHomeByKeyAndNothingIsCreatedForAListing) {
  EXPECT_EQ(dictionary_.folder, home_ / "dictionary" / dictionary_key(book_));
  EXPECT_TRUE(listing().empty());
  EXPECT_FALSE(stdfs::exists(dictionary_.folder));
}

// The first call takes over the book's own word file, comments included. From then on the
// dictionary's copy counts, and later changes in the book do not reach it.
TEST_F(DictionaryTest, AnOlderWordFileOfTheBookIsCopiedInOnce) {
  auto other = root_ / "other";
  stdfs::create_directories(other);
  fs::write_file_atomic(other / "woerterbuch.txt", "# old\nSuperwhisper\n");
  auto dictionary = *dictionary_of_book(other);
  EXPECT_EQ(fs::read_file(dictionary_word_file(dictionary)), "# old\nSuperwhisper\n");
  fs::write_file_atomic(other / "woerterbuch.txt", "Changed\n");
  dictionary_of_book(other);
  EXPECT_EQ(fs::read_file(dictionary_word_file(dictionary)), "# old\nSuperwhisper\n");
}

// Adding rewrites the word list with the new term first, and its comment line is lost in the
// rewrite. The term also leaves the deleted journal, where it stood in capitals.
TEST_F(DictionaryTest, AddingPutsTheTermFirstAndKeepsTheJournals) {
  write("woerterbuch.txt", "# from the build\nKubernetes\n");
  write("deleted.txt", "SUPERWHISPER\nother\n");
  add_dictionary_term(dictionary_, "  Superwhisper  ");
  EXPECT_EQ(file("woerterbuch.txt"), "Superwhisper\nKubernetes\n");
  EXPECT_EQ(file("added.txt"), "Superwhisper\n");
  EXPECT_EQ(file("deleted.txt"), "other\n");
  // For a term already in the list, ignoring case, the list keeps its spelling and place; only the
  // added journal switches to the new spelling.
  add_dictionary_term(dictionary_, "superwhisper");
  EXPECT_EQ(file("woerterbuch.txt"), "Superwhisper\nKubernetes\n");
  EXPECT_EQ(file("added.txt"), "superwhisper\n");
  EXPECT_EQ(listing(), (std::vector<DictionaryTerm>{{"Superwhisper", false}, {"Kubernetes", false}}));
  EXPECT_EQ(failure([&] { add_dictionary_term(dictionary_, "# x"); }),
            "a term is one line of text that does not start with #");
}

TEST_F(DictionaryTest, EditingReplacesInPlaceAndDropsLaterRepeats) {
  write("woerterbuch.txt", "Kubernetes\nFoo\nKubectl\n");
  write("deleted.txt", "foo\nFOO\nFoo\n");
  // `kubectl` takes the place of `Kubernetes`, and the later `Kubectl` is dropped as a repeat of
  // it. The old term goes to the deleted journal.
  edit_dictionary_term(dictionary_, "Kubernetes", "kubectl");
  EXPECT_EQ(file("woerterbuch.txt"), "kubectl\nFoo\n");
  EXPECT_EQ(file("added.txt"), "kubectl\n");
  EXPECT_EQ(file("deleted.txt"), "foo\nFOO\nFoo\nKubernetes\n");
  // Here only the case changes. The new term clears each spelling of `foo` from the deleted
  // journal, and the old spelling is not recorded there, since that would mark the new term as
  // deleted too.
  edit_dictionary_term(dictionary_, "Foo", "FOO");
  EXPECT_EQ(file("woerterbuch.txt"), "kubectl\nFOO\n");
  EXPECT_EQ(file("added.txt"), "kubectl\nFOO\n");
  EXPECT_EQ(file("deleted.txt"), "Kubernetes\n");
  // When the old term is not in the list, the new one is put first, as if it had been added.
  edit_dictionary_term(dictionary_, "missing", "New");
  EXPECT_EQ(file("woerterbuch.txt"), "New\nkubectl\nFOO\n");
}

// Unlike adding, deleting compares the spelling exactly, so `foo` survives the deletion of `Foo`.
TEST_F(DictionaryTest, DeletingRemovesOnlyTheExactEntry) {
  write("woerterbuch.txt", "Foo\nfoo\n");
  write("added.txt", "Foo\n");
  delete_dictionary_term(dictionary_, "Foo");
  EXPECT_EQ(file("woerterbuch.txt"), "foo\n");
  EXPECT_EQ(file("added.txt"), "");
  EXPECT_EQ(file("deleted.txt"), "Foo\n");
  delete_dictionary_term(dictionary_, "foo");
  // A word list without words is written as a single newline, while the emptied journal above has
  // no bytes at all.
  EXPECT_EQ(file("woerterbuch.txt"), "\n");
}

// Changing an unreadable list would lose its content, because files are rewritten whole. Each
// operation therefore stops with an error and leaves the bytes as they were. Listing writes
// nothing, so it may treat the file as empty.
TEST_F(DictionaryTest, AWordFileThatDoesNotReadIsLeftAloneWithAnError) {
  const std::string not_utf8 = "Kept\n\xff\xfe broken\n";
  write("woerterbuch.txt", "Kubernetes\n");
  write("added.txt", not_utf8);
  EXPECT_EQ(failure([&] { add_dictionary_term(dictionary_, "New"); }),
            "reading " + (dictionary_.folder / "added.txt").string() + ": the file is not UTF-8 text");
  EXPECT_EQ(file("added.txt"), not_utf8);
  write("woerterbuch.txt", not_utf8);
  EXPECT_NE(failure([&] { delete_dictionary_term(dictionary_, "Kept"); }), "(no error)");
  EXPECT_EQ(file("woerterbuch.txt"), not_utf8);
  EXPECT_TRUE(listing().empty());  // the listing counts it as empty, and writes nothing
}

TEST_F(DictionaryTest, AnUnreadableWordFileIsLeftAloneWithAnError) {
  // File permissions do not keep root from reading, so the error could not be provoked.
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
  write("deleted.txt", "Secret\n");
  stdfs::permissions(dictionary_.folder / "deleted.txt", stdfs::perms::none);
  EXPECT_NE(failure([&] { add_dictionary_term(dictionary_, "New"); }), "(no error)");
  // Read permission comes back only so that the test itself can look at the content.
  stdfs::permissions(dictionary_.folder / "deleted.txt", stdfs::perms::owner_read);
  EXPECT_EQ(file("deleted.txt"), "Secret\n");
}

TEST_F(DictionaryTest, WordFilesAreReplacedWholeNeverWrittenThroughALink) {
  write("woerterbuch.txt", "One\n");
  auto outside = root_ / "outside.txt";
  fs::write_file_atomic(outside, "untouched\n");
  stdfs::create_symlink(outside, dictionary_.folder / "added.txt");
  add_dictionary_term(dictionary_, "Two");
  EXPECT_EQ(fs::read_file(outside), "untouched\n");
  EXPECT_FALSE(stdfs::is_symlink(dictionary_.folder / "added.txt"));
  EXPECT_EQ(file("added.txt"), "untouched\nTwo\n");  // read through the link, written beside it
}

}  // namespace
}  // namespace zenip::dictation
