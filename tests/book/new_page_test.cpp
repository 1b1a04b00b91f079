// What a new page starts as and where it sorts, and the archive's folders, on real
// files in a temporary folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "book/archive_folders.hpp"
#include "book/new_page.hpp"
#include "support/scoped.hpp"

namespace zenip::book {
namespace {

namespace stdfs = std::filesystem;
using zenip::testing::TempDir;
using zenip::testing::write_text;

// Local time is UTC for the stamps.
class ScopedTz {
 public:
  // The member tz_ is initialized before this body runs, so tzset already reads TZ as UTC.
  ScopedTz() { ::tzset(); }
  ~ScopedTz() { ::tzset(); }

 private:
  zenip::testing::ScopedEnv tz_{"TZ", "UTC"};
};

// Front matter is written only when there is something to put in it. The parent is the first
// argument, yet its line comes after the order.
TEST(NewPage, SourceWithOrderAndParent) {
  EXPECT_EQ(new_page_source(std::nullopt, std::nullopt), "# Untitled\n");
  EXPECT_EQ(new_page_source(std::nullopt, 8), "---\norder: 8\n---\n\n# Untitled\n");
  EXPECT_EQ(new_page_source("model.md", 8), "---\norder: 8\nparent: model.md\n---\n\n# Untitled\n");
}

TEST(NewPage, OrderOfAPageFile) {
  TempDir dir;
  struct Case {
    std::string text;
    std::optional<std::int64_t> order;
  };
  // The order must be a whole number that fits in 64 bits: "4.0", a list and twenty nines all give
  // none. The key may be in any letter case, and spaces around the value or after the opening
  // dashes do no harm. A blank line before the dashes means that there is no front matter.
  const Case cases[] = {
      {"---\norder: 4\n---\n# A\n", 4},        {"---\norder: +4\n---\n", 4},
      {"---\norder:  4  \n---\n", 4},          {"---\nORDER: 4\n---\n", 4},
      {"--- \norder: -3\n---\n", -3},          {"---\norder: 4.0\n---\n", std::nullopt},
      {"---\norder: four\n---\n", std::nullopt}, {"---\norder: [4]\n---\n", std::nullopt},
      {"\n---\norder: 4\n---\n", std::nullopt},  {"---\norder: +-4\n---\n", std::nullopt},
      {"---\norder: 99999999999999999999\n---\n", std::nullopt}, {"# no front matter\n", std::nullopt},
  };
  for (const Case& c : cases) {
    write_text(dir / "p.md", c.text);
    EXPECT_EQ(front_matter_order(dir / "p.md"), c.order) << c.text;
  }
  // A file that cannot be found gives no order instead of an exception.
  EXPECT_EQ(front_matter_order(dir / "missing.md"), std::nullopt);
}

TEST(NewPage, SectionOrderInTheBookFile) {
  // Section "b" has an order that is a string, which counts as none, as do an unknown id and text
  // that does not parse.
  const std::string text = "[[sections]]\nid = \"a\"\norder = 4\n\n[[sections]]\nid = \"b\"\norder = \"x\"\n";
  EXPECT_EQ(section_order_in_book_file(text, "a"), 4);
  EXPECT_EQ(section_order_in_book_file(text, "b"), std::nullopt);
  EXPECT_EQ(section_order_in_book_file(text, "c"), std::nullopt);
  EXPECT_EQ(section_order_in_book_file("not [ toml", "a"), std::nullopt);
}

TEST(NewPage, KeepFilesGoUpToTheRootNotIncluded) {
  TempDir dir;
  const auto root = dir / "book";
  write_text(root / ".gitkeep", "");
  write_text(root / "q4" / ".gitkeep", "");
  write_text(root / "q4" / "a" / ".gitkeep", "");
  // Here .gitkeep is a folder. It has to be left alone, and the climb must go on past it to clear
  // q4/a and q4. The page file itself is not created, since only its path matters.
  stdfs::create_directories(root / "q4" / "a" / "b" / ".gitkeep");
  remove_gitkeep_files(root, root / "q4" / "a" / "b" / "untitled.md");
  EXPECT_TRUE(stdfs::exists(root / ".gitkeep"));
  EXPECT_FALSE(stdfs::exists(root / "q4" / ".gitkeep"));
  EXPECT_FALSE(stdfs::exists(root / "q4" / "a" / ".gitkeep"));
  EXPECT_TRUE(stdfs::is_directory(root / "q4" / "a" / "b" / ".gitkeep"));
}

TEST(ArchiveFolders, StampsCountOnWhenTaken) {
  TempDir dir;
  // Must stand before the first stamp is made, because the stamp is written in local time.
  ScopedTz tz;
  EXPECT_EQ(archive_stamp(1781690400), "2026-06-17-100000");
  EXPECT_EQ(archive_file_name(dir.path(), "2026-06-17-100000"), dir / "archive" / "2026-06-17-100000");
  // Once the folder exists the name is taken, and the next call counts on with "-2".
  stdfs::create_directories(dir / "archive" / "2026-06-17-100000");
  EXPECT_EQ(archive_file_name(dir.path(), "2026-06-17-100000"), dir / "archive" / "2026-06-17-100000-2");
}

// Both "archive" and the stamp folder below it are dropped, with or without a counter such as
// "-3". "old" is no stamp, so it is kept as a folder of the book, and a path outside the archive
// comes back unchanged.
TEST(ArchiveFolders, RestorePlaces) {
  const stdfs::path root = "/b";
  EXPECT_EQ(restore_place_of_archived_file(root, "/b/archive/2025-05-01-101500/plans/q3.md"), "/b/plans/q3.md");
  EXPECT_EQ(restore_place_of_archived_file(root, "/b/archive/2025-05-01-101500-3/q3.md"), "/b/q3.md");
  EXPECT_EQ(restore_place_of_archived_file(root, "/b/archive/old/q3.md"), "/b/old/q3.md");
  EXPECT_EQ(restore_place_of_archived_file(root, "/b/notes/q3.md"), "/b/notes/q3.md");
}

TEST(ArchiveFolders, PruningRemovesEmptiedArchiveFoldersUpToTheArchive) {
  TempDir dir;
  const auto root = dir / "book";
  // The page a.md is not there, as after it was moved out. Its empty folders go one by one, docs,
  // the stamp and then archive itself, and the climb ends at the root.
  stdfs::create_directories(root / "archive" / "2024-01-31-000000" / "docs");
  prune_archive_folders(root / "archive" / "2024-01-31-000000" / "docs" / "a.md", root);
  EXPECT_FALSE(stdfs::exists(root / "archive"));
  EXPECT_TRUE(stdfs::exists(root));

  stdfs::create_directories(root / "archive" / "2024-01-31-000000" / "docs");
  // A second stamp folder keeps the archive from being empty, so this time the climb stops below
  // it.
  stdfs::create_directories(root / "archive" / "2024-02-01-000000");
  prune_archive_folders(root / "archive" / "2024-01-31-000000" / "docs" / "a.md", root);
  EXPECT_FALSE(stdfs::exists(root / "archive" / "2024-01-31-000000"));
  EXPECT_TRUE(stdfs::exists(root / "archive" / "2024-02-01-000000"));
}

TEST(ArchiveFolders, PruningNeverClimbsOutOfTheBooksOwnArchive) {
  // The book itself lies in a folder named archive: emptied folders of the book, and
  // the folders above it, stay.
  TempDir dir;
  // The root's own path contains a folder named archive, so looking for that name anywhere in the
  // path would wrongly match docs. Only the archive directly below the root counts.
  const auto root = dir / "archive" / "book";
  stdfs::create_directories(root / "docs");
  prune_archive_folders(root / "docs" / "a.md", root);
  EXPECT_TRUE(stdfs::exists(root / "docs"));
  stdfs::create_directories(dir / "elsewhere" / "archive" / "x");
  // This folder is empty and lies in an archive, but not in the one below root, so it must stay.
  prune_archive_folders(dir / "elsewhere" / "archive" / "x" / "a.md", root);
  EXPECT_TRUE(stdfs::exists(dir / "elsewhere" / "archive" / "x"));
}

}  // namespace
}  // namespace zenip::book
