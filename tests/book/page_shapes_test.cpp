// Finding pages by their shapes gives what reading every page's record gives: on a
// loaded book of folders and sub pages, against the same book without its shapes, and
// against shapes that match a page they do not describe.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "book/book_load.hpp"
#include "book/new_page.hpp"
#include "book/outline_places.hpp"
#include "book/page_shapes.hpp"
#include "support/scoped.hpp"

namespace zenip::book {
namespace {

using zenip::testing::TempDir;
using zenip::testing::write_text;

Book load_sample_book(const std::filesystem::path& dir) {
  write_text(dir / "alpha.md", "---\norder: 3\n---\n# Alpha\n");
  write_text(dir / "beta.md", "---\norder: 7\n---\n# Beta\n");
  write_text(dir / "child.md", "---\norder: 40\nparent: alpha.md\n---\n# Child\n");
  write_text(dir / "grandchild.md", "---\nparent: child.md\n---\n# Grandchild\n");
  write_text(dir / "plain.md", "# Plain\n");
  write_text(dir / "notes" / "one.md", "---\norder: 9\n---\n# One\n");
  write_text(dir / "notes" / "two.md", "---\norder: 50\nparent: one.md\n---\n# Two\n");
  write_text(dir / "notes" / "deep" / "three.md", "---\norder: 12\n---\n# Three\n");
  BookLoadInputs inputs;
  inputs.threads = 1;
  return load_book(dir, inputs);
}

// The same book with no shapes: every look-up reads the records.
Book without_shapes(Book book) {
  book.page_shapes.clear();
  return book;
}

TEST(PageShapes, LookUpsAnswerAsTheRecordsDo) {
  TempDir dir;
  const Book book = load_sample_book(dir.path());
  ASSERT_TRUE(has_shapes(book));
  ASSERT_EQ(book.outline.pages.size(), 8u);
  const Book plain = without_shapes(book);
  ASSERT_FALSE(has_shapes(plain));

  for (std::size_t i = 0; i < book.outline.pages.size(); ++i) {
    const auto& page = book.outline.pages[i];
    EXPECT_EQ(page_by_key(book, page.id), &page) << page.id;
    EXPECT_EQ(page_index_by_file(book, page.path), i) << page.id;
    EXPECT_EQ(page_index_by_file(plain, page.path), i) << page.id;
    EXPECT_EQ(has_sub_pages(book, page.id), has_sub_pages(plain, page.id)) << page.id;
  }
  EXPECT_EQ(page_by_key(book, "missing"), nullptr);
  EXPECT_EQ(page_index_by_file(book, dir.path() / "missing.md"), std::nullopt);
  EXPECT_TRUE(has_sub_pages(book, "alpha"));
  EXPECT_TRUE(has_sub_pages(book, "child"));
  EXPECT_FALSE(has_sub_pages(book, "grandchild"));
  EXPECT_FALSE(has_sub_pages(book, "beta"));

  struct Case {
    std::optional<std::string> folder;
    std::optional<std::int64_t> next;
  };
  // Sub pages' orders do not count, nor those of a folder below.
  const Case cases[] = {{std::nullopt, 8}, {"notes", 10}, {"notes/deep", 13}, {"empty", std::nullopt}};
  for (const auto& c : cases) {
    EXPECT_EQ(next_order_in_folder(book, c.folder), c.next) << c.folder.value_or("(book)");
    EXPECT_EQ(next_order_in_folder(plain, c.folder), c.next) << c.folder.value_or("(book)");
  }
}

TEST(PageShapes, AShapeThatMatchesByChanceIsToldByTheRecord) {
  TempDir dir;
  Book book = load_sample_book(dir.path());
  // The child (order 40, a sub page) and notes/two (order 50) are made to look like
  // top-level pages of the book's own folder: the greatest order is then theirs.
  for (std::size_t i = 0; i < book.outline.pages.size(); ++i) {
    const auto& id = book.outline.pages[i].id;
    if (id == "child" || id == "notes/two") book.page_shapes[i] = {shape_hash(id), 0, 0};
  }
  EXPECT_EQ(next_order_in_folder(book, std::nullopt), 8);
}

TEST(PageShapes, ANewTopLevelPageTakesThePlaceTheRecordsGive) {
  TempDir dir;
  const Book book = load_sample_book(dir.path());
  const Book plain = without_shapes(book);
  const auto& pages = book.outline.pages;
  // Each page sorts by twice its place in the book, so the top-level pages stand in
  // order; an odd number falls between two of them, an even one is taken.
  std::map<std::string, std::size_t> place;
  for (std::size_t i = 0; i < pages.size(); ++i) place[pages[i].id] = i;
  const EntryOf entry_of = [&](const Page& page) { return SortableEntry{{}, std::to_string(2 * place.at(page.id))}; };
  for (std::size_t n = 0; n <= 2 * pages.size() + 1; ++n) {
    const SortableEntry entry{{}, std::to_string(n)};
    const auto with_shapes = top_level_place(pages, book.page_shapes, entry_of, entry);
    EXPECT_EQ(with_shapes, top_level_place(plain.outline.pages, plain.page_shapes, entry_of, entry)) << n;
    if (with_shapes && *with_shapes < pages.size()) {
      EXPECT_FALSE(pages[*with_shapes].parent) << n;
    }
  }
}

}  // namespace
}  // namespace zenip::book
