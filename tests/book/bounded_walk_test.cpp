// A book's walk is bounded: each folder once whatever links lead to it, a limit on
// pages and folders with a warning naming it, and a stop once the caller has gone.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "book/book_cache.hpp"
#include "book/book_load.hpp"
#include "book/book_walk.hpp"
#include "core/cancel.hpp"
#include "format/format.hpp"
#include "plugin/page_walk.hpp"
#include "support/scoped.hpp"

namespace zenip::book {
namespace {

using zenip::testing::TempDir;
using zenip::testing::write_text;

// Checks that walking and loading a book ends in bounded work, whatever the folders look like.
// Trees of links test that a folder is entered once, large counts test the limits and their
// warnings, and a flag set by the test stands for a caller that has gone. The same trees go
// through the separate walks and through `load_book`, since each has to keep the bound. The inputs
// built here carry only the formats; the other fields keep their defaults.
BookLoadInputs bounded_inputs() {
  // The inputs hold a pointer to the registry, so it has to outlive them; being static, it is also
  // built only once for all tests.
  static const format::FormatRegistry formats = format::diagram_formats();
  BookLoadInputs in;
  in.formats = &formats;
  return in;
}

// Levels 0..depth-1, each with one page and two links ("left", "right") to the next
// level: 2^depth paths lead to the last level.
void make_fanned_chain(const std::filesystem::path& root, int depth) {
  for (int level = 0; level < depth; ++level) {
    const auto folder = root / ("level" + std::to_string(level));
    write_text(folder / "page.md", "# Level " + std::to_string(level) + "\n");
    // The last level gets no links, so the chain has an end and no cycle.
    if (level + 1 < depth) {
      const auto next = root / ("level" + std::to_string(level + 1));
      std::filesystem::create_directories(next);
      std::filesystem::create_directory_symlink(next, folder / "left");
      std::filesystem::create_directory_symlink(next, folder / "right");
    }
  }
}

TEST(BoundedWalk, FannedLinksVisitEachFolderOnce) {
  TempDir dir;
  // From `level0`, fifteen steps with two links each give 32768 paths to `level15`. That is more
  // than the page limit of 20000, so a walk that took each path by itself could not stay at 16
  // pages.
  make_fanned_chain(dir / "book", 16);
  // The book reaches the chain through its first level only.
  std::filesystem::create_directory_symlink(dir / "book" / "level0", dir / "book" / "start");

  std::vector<WalkedFile> walked;
  std::vector<std::string> folders;
  WalkLimits limits = walk_book_tree(dir / "book", {}, walked, folders);
  EXPECT_FALSE(limits.pages_full);
  EXPECT_FALSE(limits.folders_full);
  EXPECT_EQ(walked.size(), 16u) << "one page per folder, whatever the number of paths";
  // `start`, `left` and `right` are further names for folders already entered and add none of
  // their own.
  EXPECT_EQ(folders.size(), 16u);

  std::vector<std::filesystem::path> pages;
  plugin::collect_page_files(dir / "book", {}, pages);
  EXPECT_EQ(pages.size(), 16u);

  std::string stamp;
  append_tree_stamp(stamp, dir / "book");
  EXPECT_LT(stamp.size(), 64u * 1024) << "the stamp walk visits each folder once too";

  Book book = load_book(dir / "book", bounded_inputs());
  EXPECT_EQ(book.outline.pages.size(), 16u);
  // No diagnostics means that no limit was reported as reached.
  EXPECT_TRUE(book.outline.diagnostics.empty());
}

TEST(BoundedWalk, ASiblingLinkShowsItsFolderOnce) {
  TempDir dir;
  write_text(dir / "real/a.md", "");
  std::filesystem::create_directory_symlink(dir / "real", dir / "alias");
  std::vector<std::filesystem::path> pages;
  plugin::collect_page_files(dir.path(), {}, pages);
  ASSERT_EQ(pages.size(), 1u);
  // `alias` sorts before `real`, so the link is entered first and the real folder is then passed
  // over as already seen. The page's path follows from the order of names, not from which folder
  // is the real one.
  EXPECT_EQ(pages[0], dir / "alias/a.md") << "the first path in walk order";
}

TEST(BoundedWalk, PagesStopAtTheLimitWithAWarningNamingIt) {
  TempDir dir;
  const auto book = dir / "many";
  std::filesystem::create_directories(book);
  for (std::size_t i = 0; i < book_page_limit + 5; ++i) {
    // Adding 100000 gives all the numbers six digits, so sorting by text is sorting by number. The
    // pages kept are then known: the last of 20000 is `p119999`.
    write_text(book / ("p" + std::to_string(100000 + i) + ".md"), "");
  }
  Book loaded = load_book(book, bounded_inputs());
  EXPECT_EQ(loaded.outline.pages.size(), book_page_limit);
  ASSERT_EQ(loaded.outline.diagnostics.size(), 1u);
  EXPECT_EQ(loaded.outline.diagnostics[0].severity, model::Severity::warning);
  EXPECT_FALSE(loaded.outline.diagnostics[0].line);
  EXPECT_EQ(loaded.outline.diagnostics[0].message,
            book.string() + " holds more than 20000 pages; the book shows the first 20000");
  EXPECT_EQ(loaded.outline.pages.back().id, "p" + std::to_string(100000 + book_page_limit - 1));
}

TEST(BoundedWalk, FoldersStopAtTheLimit) {
  plugin::FolderTrail trail;
  // A folder is known by its device and inode, here made-up numbers on device 1, so the limit is
  // reached without creating folders.
  for (std::size_t i = 0; i < plugin::walk_folder_limit; ++i) ASSERT_TRUE(trail.enter(1, static_cast<ino_t>(i + 1)));
  EXPECT_FALSE(trail.full());
  // A folder seen before is refused without marking the trail as full, so a repeated link at the
  // limit causes no warning.
  EXPECT_FALSE(trail.enter(1, 1)) << "entered before";
  EXPECT_FALSE(trail.full());
  // Only a new folder beyond the limit sets `full`; a tree with exactly as many folders as allowed
  // is complete and gets no warning.
  EXPECT_FALSE(trail.enter(1, static_cast<ino_t>(plugin::walk_folder_limit + 1)));
  EXPECT_TRUE(trail.full());
  EXPECT_EQ(walk_limit_warnings("/r", {.folders_full = true})[0].message,
            "/r holds more than 10000 folders; the book shows the pages of the first 10000");
}

TEST(BoundedWalk, TheSystemsOwnFoldersLoadWithinTheLimits) {
  // /sys links across itself at every level: bounded by the limits (the server's tests
  // open /proc and / as well).
  for (const char* root : {"/sys"}) {
    SCOPED_TRACE(root);
    // What `/sys` holds differs between machines, so only the upper bound is checked, and that the
    // load comes back at all.
    Book book = load_book(root, bounded_inputs());
    EXPECT_LE(book.outline.pages.size(), book_page_limit);
  }
}

TEST(BoundedWalk, ALoadWhoseCallerHasGoneStops) {
  TempDir dir;
  make_fanned_chain(dir / "book", 4);
  // The scope holds a pointer to this flag, so the flag is declared first and destroyed last.
  std::atomic<bool> gone{false};
  cancel::Scope scope(&gone);
  EXPECT_EQ(load_book(dir / "book", bounded_inputs()).outline.pages.size(), 4u);
  gone = true;
  EXPECT_THROW(load_book(dir / "book", bounded_inputs()), cancel::Cancelled);
  std::vector<WalkedFile> walked;
  std::vector<std::string> folders;
  EXPECT_THROW(walk_book_tree(dir / "book", {}, walked, folders), cancel::Cancelled);
  {
    // The null flag hides the outer one while this scope lives, so the load completes although
    // `gone` is still set.
    cancel::Scope inner(nullptr);  // work for a caller that stays
    EXPECT_EQ(load_book(dir / "book", bounded_inputs()).outline.pages.size(), 4u);
  }
  // The end of the inner scope brings the outer flag back into force.
  EXPECT_TRUE(cancel::requested());
}

}  // namespace
}  // namespace zenip::book
