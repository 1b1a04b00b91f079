// A loaded book's link targets: read from each page's file when first asked for, as the
// line scan reads them, once for every copy of the book.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "book/book_load.hpp"
#include "book/link_targets.hpp"
#include "book/page_link_targets.hpp"
#include "format/format.hpp"
#include "support/scoped.hpp"

namespace zenip::book {
namespace {

using zenip::testing::TempDir;
using zenip::testing::write_text;
using Paths = std::vector<std::string>;

BookLoadInputs inputs(std::size_t threads) {
  static const format::FormatRegistry formats = format::diagram_formats();
  BookLoadInputs in;
  in.formats = &formats;
  in.threads = threads;
  return in;
}

Paths paths_of(const PageLinkTargets& targets) { return Paths(targets->begin(), targets->end()); }

std::size_t index_of(const Book& book, std::string_view id) {
  for (std::size_t i = 0; i < book.outline.pages.size(); ++i)
    if (book.outline.pages[i].id == id) return i;
  ADD_FAILURE() << "no page " << id;
  return 0;
}

// Every page's targets are what the scan of its text gives, on one thread and on many.
TEST(PageLinkTargets, ALoadedPageHasTheTargetsItsTextScansTo) {
  TempDir dir;
  const std::vector<std::pair<std::string, std::string>> pages = {
      {"index.md", "# Home\n\nSee [a](notes/a.md), [b](notes/b.md#part) and ![p](pics/p.png).\n"},
      {"notes/a.md", "---\nparent: ../index.md\n---\n# A\n\n[up](../index.md) [ref]: ../c.md\n"},
      {"notes/b.md", "# B\n\n```\n[not](x.md)\n```\n\n<img src=\"../pics/q.png\">\n[web](https://x.org/y.md)\n"},
      {"plain.md", "# Plain\n\nNo links here.\n"},
  };
  for (const auto& [name, text] : pages) write_text(dir / name, text);
  for (std::size_t threads : {1, 4}) {
    SCOPED_TRACE(threads);
    const Book book = load_book(dir.path(), inputs(threads));
    ASSERT_EQ(book.link_targets.size(), book.outline.pages.size());
    for (const auto& [name, text] : pages) {
      const auto file = dir / name;
      const auto i = index_of(book, render::page_path_of_file(file, dir.path()));
      EXPECT_EQ(paths_of(book.link_targets[i]), link_targets_of_text(text, file.parent_path())) << name;
    }
  }
}

// The targets are read from the file as it stands when they are first asked for (a move
// rewrites the file as it stands), and then kept for every copy of the book, while a
// page's file that cannot be read then has none.
TEST(PageLinkTargets, TargetsAreReadWhenFirstAskedForAndKept) {
  TempDir dir;
  write_text(dir / "index.md", "# Home\n\n[a](a.md)\n");
  write_text(dir / "a.md", "# A\n");
  write_text(dir / "b.md", "# B\n\n[home](index.md)\n");
  const Book book = load_book(dir.path(), inputs(1));
  const Book copy = book;
  const auto home = index_of(book, "index");
  const auto b = index_of(book, "b");

  write_text(dir / "index.md", "# Home\n\n[a](a.md) [b](b.md)\n");
  std::filesystem::remove(dir / "b.md");
  EXPECT_EQ(paths_of(book.link_targets[home]), (Paths{(dir / "a.md").string(), (dir / "b.md").string()}));
  EXPECT_TRUE(book.link_targets[b]->empty());

  write_text(dir / "index.md", "# Home\n");
  EXPECT_EQ(paths_of(copy.link_targets[home]), (Paths{(dir / "a.md").string(), (dir / "b.md").string()}));
  EXPECT_TRUE(page_may_link_into(copy, home, {(dir / "b.md").string()}));
  EXPECT_FALSE(page_may_link_into(copy, b, {(dir / "index.md").string()}));
}

// Threads asking for the same page's targets at once all get the one list.
TEST(PageLinkTargets, ThreadsAskingAtOnceGetOneList) {
  TempDir dir;
  write_text(dir / "page.md", "# P\n\n[a](a.md) [b](sub/b.md)\n");
  const auto targets = PageLinkTargets::of_file(dir / "page.md");
  std::vector<const LinkTargetList*> seen(8);
  std::atomic<int> ready = 0;
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < seen.size(); ++t) {
    threads.emplace_back([&, t] {
      ++ready;
      while (ready.load() < static_cast<int>(seen.size())) std::this_thread::yield();
      seen[t] = &*targets;
    });
  }
  for (auto& thread : threads) thread.join();
  for (const auto* list : seen) EXPECT_EQ(list, seen.front());
  EXPECT_EQ(paths_of(targets), (Paths{(dir / "a.md").string(), (dir / "sub/b.md").string()}));
}

}  // namespace
}  // namespace zenip::book
