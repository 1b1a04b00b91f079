// Rendering many pages of a book at once gives each page the view it gets alone, in
// its own slot, whatever thread rendered it.
#include <gtest/gtest.h>

#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "book/book_load.hpp"
#include "format/format.hpp"
#include "server/documents/page_rendering.hpp"
#include "support/scoped.hpp"

namespace zenip::server {
namespace {

using zenip::testing::TempDir;
using zenip::testing::write_text;

// Forty pages that link in a ring go through one render_pages call, and the callback stores each
// view under the index it came with. The views are then compared with what render_page gives for
// the same book and tools, so a view in the wrong slot shows as a mismatch.
TEST(PageRendering, ManyPagesAtOnceMatchEachPageAlone) {
  TempDir dir;
  write_text(dir / "zenip.toml", "title = \"Many\"\n");
  for (int i = 0; i < 40; ++i) {
    // The modulo closes the ring: page 39 links to p0.md. No gone.md is written, so each page also
    // has a link without a target.
    const std::string next = "p" + std::to_string((i + 1) % 40) + ".md";
    write_text(dir / ("p" + std::to_string(i) + ".md"),
               "# Page " + std::to_string(i) + "\n\nSee [the next](" + next + ") and [gone](gone.md).\n\n" +
                   "```mermaid\nflowchart TD\n  A" + std::to_string(i) + " --> B\n```\n");
  }
  static const format::FormatRegistry formats = format::diagram_formats();
  book::BookLoadInputs inputs;
  inputs.formats = &formats;
  const book::Book book = book::load_book(dir.path(), inputs);
  ASSERT_GE(book.outline.pages.size(), 40u);

  render::PictureChecksums pictures;
  git::GitChoiceCache choices;
  const PageTools tools{formats, pictures, choices.current()};
  std::vector<const model::PageEntry*> pages;
  for (const auto& page : book.outline.pages) pages.push_back(&page);
  // Sized before the rendering, so callbacks on several threads write separate elements without
  // the lock; growing the vector there would race.
  std::vector<model::PageView> views(pages.size());
  std::set<std::size_t> seen;
  std::mutex seen_mutex;
  render_pages(book, pages, "d1", tools, [&](std::size_t i, model::PageView view) {
    {
      std::lock_guard lock(seen_mutex);
      EXPECT_TRUE(seen.insert(i).second) << "page " << i << " came twice";
    }
    views[i] = std::move(view);
  });
  // With repeats ruled out in the callback, an equal count means no page was skipped.
  EXPECT_EQ(seen.size(), pages.size());
  for (std::size_t i = 0; i < pages.size(); ++i) {
    EXPECT_EQ(views[i], render_page(book, *pages[i], "d1", tools)) << pages[i]->id;
  }
  // An empty list must return without calling back.
  render_pages(book, {}, "d1", tools,
               [](std::size_t, model::PageView) { ADD_FAILURE() << "no page was asked"; });
}

}  // namespace
}  // namespace zenip::server
