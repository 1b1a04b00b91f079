// A book freed: a large one's pages go on the work pool's threads, and the books it
// shares pages' links and targets with keep theirs.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "book/book.hpp"
#include "book/book_release.hpp"

namespace zenip::book {
namespace {

Book book_of(std::size_t pages) {
  Book book;
  for (std::size_t i = 0; i < pages; ++i) {
    Page page;
    page.id = "folder/page-" + std::to_string(i) + "-with-a-name-longer-than-a-short-string";
    page.title = "Page " + std::to_string(i);
    page.path = "/book/" + page.id + ".md";
    page.links = model::PageLinks{{"other-" + std::to_string(i) + ".md", {}}};
    book.outline.pages.push_back(std::move(page));
    book.link_targets.emplace_back(std::vector<std::string>{"/book/folder/other-" + std::to_string(i) + ".md"});
  }
  return book;
}

TEST(Book, FreedBooksLeaveTheirCopiesWhole) {
  // Below, at and well above the size freed on the pool.
  for (std::size_t pages : {3u, 512u, 2000u}) {
    SCOPED_TRACE(pages);
    const Book expected = book_of(pages);
    std::optional<Book> original = book_of(pages);
    Book copy = *original;  // shares the link maps and targets
    original.reset();
    EXPECT_EQ(copy, expected);
    auto moved = std::make_unique<Book>(std::move(copy));
    Book assigned;
    assigned = *moved;
    moved.reset();
    EXPECT_EQ(assigned, expected);
  }
}

TEST(Book, AReleasersThreadFreesAloneAndKnowsIt) {
  // A book the releaser drops is freed on its thread only (nobody waits for it there);
  // a book dropped anywhere else may use the pool.
  EXPECT_FALSE(on_releasing_thread());
  bool released_there = false;
  {
    Releaser releaser;
    auto book = std::make_shared<const Book>(book_of(600));
    releaser.release(std::shared_ptr<const void>(new int(0), [&](const void* held) {
      released_there = on_releasing_thread();
      delete static_cast<const int*>(held);
    }));
    releaser.release(std::move(book));
  }  // joined after freeing what it was given
  EXPECT_TRUE(released_there);
  EXPECT_FALSE(on_releasing_thread());
}

}  // namespace
}  // namespace zenip::book
