// What a load adds to pages and to the outline from links, properties, views and
// resources: page link maps, the property catalogue, view fingerprints in page hashes,
// and resources whose files reload a cached book when they change.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "book/book_cache.hpp"
#include "book/book_load.hpp"
#include "core/record.hpp"
#include "format/format.hpp"
#include "support/scoped.hpp"

namespace zenip::book {
namespace {

using zenip::testing::TempDir;
using zenip::testing::write_text;

// The registry is a function static, so the pointer stored in `formats` stays valid after the
// return and is shared by later calls, also those that load on several threads.
BookLoadInputs link_inputs(std::size_t threads = 0) {
  static const format::FormatRegistry formats = format::diagram_formats();
  BookLoadInputs in;
  in.formats = &formats;
  in.threads = threads;
  // Each plugin is given its own name as the one block it handles. Without the `view` and
  // `questions` entries, the fences in the books below would have no plugin registered for them.
  for (const char* name : {"view", "questions", "embed"}) in.block_plugins.push_back({name, {name}});
  return in;
}

// The reference points into `book.outline`, so the book must outlive it; a temporary book would
// leave it dangling. An unknown id throws with the id in the message, which fails the test at the
// lookup.
const model::PageEntry& page_of(const Book& book, std::string_view id) {
  for (const auto& page : book.outline.pages) {
    if (page.id == id) return page;
  }
  throw std::runtime_error("no page " + std::string(id));
}

// The board shows the `tasks` folder grouped by status. Page one has one link that resolves and
// one that does not; page two links only from a front matter property. Tests change a single file
// of this set and load again, so changing a status or link here alters what several of them
// expect.
void write_board_book(const TempDir& dir) {
  write_text(dir / "zenip.toml", "title = \"Board\"\n");
  write_text(dir / "board.md", "# Board\n\n```view\nfrom: folder tasks\ngroup: status\nsort: order\n```\n");
  write_text(dir / "tasks/one.md", "---\nstatus: open\n---\n# One\n\nSee [two](two.md) and [gone](gone.md).\n");
  write_text(dir / "tasks/two.md", "---\nstatus: done\nSpec: \"[board](../board.md#top)\"\n---\n# Two\n");
}

TEST(BookLinks, PagesCarryTheirLinks) {
  TempDir dir;
  write_board_book(dir);
  // The only real link sits inside the YAML of a questions block. The link in backticks names
  // `code.md`, which would show up as a second entry if code were scanned for links.
  write_text(dir / "tasks/three.md",
             "# Three\n\n```questions\n- id: q1\n  text: is [one](one.md) done?\n```\n\n`[not](code.md)`\n");
  auto book = load_book(dir.path(), link_inputs());
  const auto& one = page_of(book, "tasks/one");
  // The map is keyed by the target as written, not by page id: `two.md` inside `tasks/` resolves
  // to `tasks/two`. A broken target keeps its entry, with a message that gives the path from the
  // book's root.
  ASSERT_EQ(one.links->size(), 2u);
  EXPECT_EQ(one.links->at("two.md").page, "tasks/two");
  EXPECT_EQ(one.links->at("gone.md").broken, "there is no page `tasks/gone.md` in the book");
  const auto& two = page_of(book, "tasks/two");
  ASSERT_EQ(two.links->size(), 1u);  // from its front matter
  // The key keeps its `../` and `#top`, while the resolved entry holds the page and the fragment
  // apart.
  EXPECT_EQ(two.links->at("../board.md#top").page, "board");
  EXPECT_EQ(two.links->at("../board.md#top").fragment, "top");
  const auto& three = page_of(book, "tasks/three");
  ASSERT_EQ(three.links->size(), 1u);  // from its questions block; code is no link
  EXPECT_EQ(three.links->at("one.md").page, "tasks/one");
  // The tasks that the view lists are not links of the board, so its map exists but is empty.
  EXPECT_TRUE(page_of(book, "board").links->empty());
}

TEST(BookLinks, CatalogueAndViewFingerprints) {
  TempDir dir;
  write_board_book(dir);
  auto first = load_book(dir.path(), link_inputs());
  // `status` stands on both task pages but is catalogued once, which leaves two entries with
  // `Spec`. The assertion also guards the unchecked indexing below.
  ASSERT_EQ(first.outline.properties.size(), 2u);
  EXPECT_EQ(first.outline.properties[0].name, "status");
  EXPECT_EQ(first.outline.properties[0].kind, model::PropertyKind::status);
  EXPECT_EQ(first.outline.properties[1].name, "Spec");
  const auto board_hash = page_of(first, "board").hash;
  EXPECT_EQ(board_hash.size(), 32u);  // its text, then what its view shows
  // A page without a view has just the 16 characters for its own content; the board's second 16
  // come from its view.
  EXPECT_EQ(page_of(first, "tasks/one").hash.size(), 16u);

  // Another page's property changes what the view shows, not the board's own text.
  write_text(dir / "tasks/one.md", "---\nstatus: blocked\n---\n# One\n\nSee [two](two.md) and [gone](gone.md).\n");
  auto second = load_book(dir.path(), link_inputs());
  // `board.md` was not written again, so its first 16 characters must hold. Status went from open
  // to blocked for one task, so the difference has to lie in the second half.
  EXPECT_EQ(page_of(second, "board").hash.substr(0, 16), board_hash.substr(0, 16));
  EXPECT_NE(page_of(second, "board").hash, board_hash);

  // A declaration in the book file changes every page with views.
  write_text(dir / "zenip.toml", "title = \"Board\"\n[[properties]]\nname = \"owner\"\n");
  auto third = load_book(dir.path(), link_inputs());
  // The pages are the same as for the second load, so the new hash can come only from the book
  // file.
  EXPECT_NE(page_of(third, "board").hash, page_of(second, "board").hash);
  // `owner` is the one declared property and no page uses it, so finding it at index 0 means
  // declared properties come before those met on pages.
  EXPECT_TRUE(third.outline.properties[0].declared);
}

TEST(BookLinks, ViewFingerprintsThroughTheCache) {
  TempDir dir;
  write_board_book(dir);
  BookCache cache;
  auto first = cache.load(dir.path(), link_inputs());
  // This is a copy of the string, compared after the second load.
  const auto board_hash = page_of(*first, "board").hash;
  // The board's own rendering is reused; what its view shows is worked out anew.
  write_text(dir / "tasks/two.md", "---\nstatus: open\n---\n# Two, renamed\n");
  // A later modification time even within the file system's time resolution.
  std::filesystem::last_write_time(dir / "tasks/two.md",
                                   std::filesystem::last_write_time(dir / "tasks/two.md") + std::chrono::seconds(1));
  // The rewrite of page two changes its status and title and drops `Spec`, so the second load has
  // to renew the view, the page's title and its links together.
  auto second = cache.load(dir.path(), link_inputs());
  // This compares the handles the cache gives out: a changed file must lead to another book, not
  // the one already held.
  ASSERT_NE(second, first);
  EXPECT_EQ(page_of(*second, "board").hash.substr(0, 16), board_hash.substr(0, 16));
  EXPECT_NE(page_of(*second, "board").hash, board_hash);
  EXPECT_TRUE(page_of(*second, "tasks/two").links->empty());
  // A book put together from reused pages must equal one loaded from nothing, so reuse may not
  // show in the result.
  EXPECT_EQ(*second, load_book(dir.path(), link_inputs()));
}

TEST(BookLinks, SameBookForAnyThreadCount) {
  TempDir dir;
  write_board_book(dir);
  // Twenty more pages make 23, well above the eight threads used below. They repeat three statuses
  // (t4 gets `s1`) and the same tags and link, so the catalogue has to merge values found by
  // different threads in a stable order.
  for (int i = 0; i < 20; ++i)
    write_text(dir / ("tasks/t" + std::to_string(i) + ".md"),
               "---\nstatus: s" + std::to_string(i % 3) + "\ntags: [a, b]\n---\n# T\n\n[one](one.md)\n");
  auto one = load_book(dir.path(), link_inputs(1));
  auto many = load_book(dir.path(), link_inputs(8));
  // The JSON comparison shows the differing text when it fails; the next line compares the books
  // themselves.
  EXPECT_EQ(record::to_compact(one.outline), record::to_compact(many.outline));
  EXPECT_TRUE(one == many);
}

TEST(BookLinks, ResourcesListedAndWatched) {
  TempDir dir;
  // The book sits one folder down so that `../notes.txt` lies outside it. The other two resources
  // are a web address and a file in a dot folder.
  write_text(dir / "book/zenip.toml",
             "[[resources]]\npath = \"../notes.txt\"\nedit = true\n\n[[resources]]\nurl = \"https://www.github.com/o/r\"\n"
             "\n[[resources]]\npath = \".hidden/log.txt\"\n");
  write_text(dir / "book/index.md", "# Home\n");
  write_text(dir / "notes.txt", "first\n");
  write_text(dir / "book/.hidden/log.txt", "one\n");
  BookCache cache;
  auto book = cache.load(dir / "book", link_inputs());
  const auto& resources = book->outline.resources;
  // Resources keep the order of the book file, and the indexes below rely on that.
  ASSERT_EQ(resources.size(), 3u);
  EXPECT_TRUE(resources[0].exists);
  EXPECT_TRUE(resources[0].edit);
  // The book file states no kind for this entry; it is worked out from the address.
  EXPECT_EQ(resources[1].kind, "github");
  const auto version = resources[0].version;
  const auto hidden_version = resources[2].version;
  // Without a version here, the comparison after the rewrite could pass merely because one
  // appeared later.
  ASSERT_TRUE(version);

  // The very same handle must come back, not just an equal book.
  EXPECT_EQ(cache.load(dir / "book", link_inputs()), book);  // nothing changed
  // The text grows from 6 to 15 bytes, so the change can be seen even if both writes get the same
  // modification time.
  write_text(dir / "notes.txt", "second, longer\n");
  auto reloaded = cache.load(dir / "book", link_inputs());
  EXPECT_NE(reloaded, book);
  EXPECT_NE(reloaded->outline.resources[0].version, version);

  // The same check for a file in a dot folder inside the book, growing from 4 to 12 bytes.
  write_text(dir / "book/.hidden/log.txt", "two, longer\n");
  auto again = cache.load(dir / "book", link_inputs());
  EXPECT_NE(again->outline.resources[2].version, hidden_version);
}

}  // namespace
}  // namespace zenip::book
