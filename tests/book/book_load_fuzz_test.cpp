// Random small books: loading never fails, gives the same book on one thread and on
// several, and keeps its invariants (unique ids, a home among the pages, parents that
// come first, sections for folders); a reload that reuses pages equals a full load.
#include <gtest/gtest.h>

#include <random>
#include <unordered_map>

#include "book/book_load.hpp"
#include "support/scoped.hpp"

namespace zenip::book {
namespace {

using zenip::testing::TempDir;
using zenip::testing::write_text;

// `options` must not be empty, since the remainder by zero is undefined. Each call takes one
// number from the generator, so adding a call changes every book drawn after it.
std::string pick(std::mt19937& random, const std::vector<std::string>& options) {
  return options[random() % options.size()];
}

void write_random_book(std::mt19937& random, const std::filesystem::path& root) {
  // The empty string stands twice, so two picks in ten put the page in the root. The archive,
  // hidden and `dist/` folders are there to mix ordinary pages with ones that a load may treat
  // differently.
  const std::vector<std::string> folders = {"", "", "a/", "a/b/", "B/", ".hidden/", "dist/", "archive/",
                                            "archive/2025-01-02-030405/", "templates/"};
  const std::vector<std::string> names = {"index", "readme", "1-intro", "2-setup", "10-deploy", "3a-x", "3-y",
                                          "Apple", "apple", "glossary", "x", "é", "notes"};
  // Valid and useless values are mixed: orders that are negative or no number, parents that may
  // not exist or may be the page itself, and files outside the book.
  const std::vector<std::string> keys = {"title: T", "order: 2", "order: -1", "order: x", "parent: index.md",
                                         "parent: ../1-intro.md", "parent: 3-y", "file: ../../outside.md",
                                         "file: other.txt", "summary: s", "progress: yes", "status: [a, b]"};
  // The last body is not valid UTF-8, and the diagram it may stand beside exists only in some
  // rounds.
  const std::vector<std::string> bodies = {"", "# Heading\n", "- [ ] a\n- [x] b\n", "## Term\n\nMeaning.\n",
                                           "```\n# not a title\n```\n", "![d](d.mmd)\n", "\xff\xfe"};
  // Between 0 and 13 pages, so books without any page are covered too.
  int pages = static_cast<int>(random() % 14);
  for (int i = 0; i < pages; ++i) {
    std::string text;
    if (random() % 2) {
      text = "---\n";
      // Zero to two keys are drawn. Zero leaves an empty front matter block, and two may set the
      // same key twice.
      for (int k = static_cast<int>(random() % 3); k > 0; --k) text += pick(random, keys) + "\n";
      text += "---\n";
    }
    text += pick(random, bodies);
    // One file in five ends in `.markdown`, so `x.md` and `x.markdown` can stand side by side and
    // compete for one id.
    write_text(root / (pick(random, folders) + pick(random, names) + (random() % 5 ? ".md" : ".markdown")), text);
  }
  // The files named here may not have been drawn, so the order and the glossary can point at
  // nothing.
  if (random() % 3 == 0) write_text(root / "zenip.toml", "order = [\"x.md\", \"a/b/index.md\"]\nglossary = \"notes.md\"\n");
  if (random() % 4 == 0) write_text(root / "archive/2025-01-02-030405/.zenip-folder", "a\n");
  if (random() % 4 == 0) write_text(root / "d.mmd", "flowchart TD\n  A-->B\n");
  // The link leads back to the root, so a walk that followed it without a check would go round in
  // circles. Its parent folder must exist before the link is made.
  if (random() % 5 == 0) std::filesystem::create_directories(root / "a"), std::filesystem::create_symlink(root, root / "a/loop");
}

// The assertions leave only this function when they fail; the calling test goes on with its round.
void check_invariants(const Book& book) {
  const auto& outline = book.outline;
  std::unordered_map<std::string, std::size_t> at;
  // Maps each id to its position. `emplace` reports false for an id already present, which is how
  // duplicates are caught.
  for (std::size_t i = 0; i < outline.pages.size(); ++i) ASSERT_TRUE(at.emplace(outline.pages[i].id, i).second);
  if (outline.pages.empty()) {
    EXPECT_EQ(outline.home, "");
  } else {
    EXPECT_TRUE(at.contains(outline.home)) << outline.home;
  }
  for (const auto& page : outline.pages) {
    EXPECT_FALSE(page.title.empty() && page.hash.empty());
    if (page.parent) {
      ASSERT_TRUE(at.contains(*page.parent));
      // Both ids are known to be in the map here, so `[]` adds nothing. The strict comparison also
      // rules out a page that is its own parent, and with it any cycle.
      EXPECT_LT(at[*page.parent], at[page.id]);
    }
  }
  for (const auto& page : outline.archived) EXPECT_TRUE(page.id.starts_with("archive/")) << page.id;
}

TEST(BookLoadFuzz, RandomBooksLoadAlikeOnAnyNumberOfThreads) {
  // One generator with a fixed seed runs through all rounds, so a round's book depends on the
  // draws of the rounds before it.
  std::mt19937 random(19);
  for (int round = 0; round < 60; ++round) {
    TempDir dir;
    auto root = dir / "book";
    // A round may write no file at all, and the root must exist even then.
    std::filesystem::create_directories(root);
    write_random_book(random, root);
    BookLoadInputs one;
    one.threads = 1;
    BookLoadInputs many;
    many.threads = 5;
    // With no earlier renderings this is a full load, but it also returns the renderings that the
    // reload below starts from.
    auto first = load_book_reusing(root, one, nullptr);
    SCOPED_TRACE("round " + std::to_string(round));
    check_invariants(first.book);
    EXPECT_EQ(first.book, load_book(root, many));
    // Adds `x.md` or replaces one already drawn, and may thereby fill an entry of the book file's
    // order.
    write_text(root / "x.md", "---\norder: 1\n---\n# Changed\n");
    auto again = load_book_reusing(root, many, first.renderings.get());
    // Reuse on five threads is compared with a full load on one, so a stale page or an order that
    // depends on threads would show here.
    EXPECT_EQ(again.book, load_book(root, one));
  }
}

}  // namespace
}  // namespace zenip::book
