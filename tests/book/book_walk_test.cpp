// The book file, what a book leaves out, the folder walk and the small name rules.
#include <gtest/gtest.h>

#include "book/book_walk.hpp"
#include "plugin/page_walk.hpp"
#include "support/scoped.hpp"

namespace zenip::book {
namespace {

using zenip::testing::TempDir;
using zenip::testing::write_text;

// Checks which files and folders a book's walk reports and which names and paths the book leaves
// out. The tests write small trees into a `TempDir`, walk them and compare the result in order, so
// a change of sorting fails here as well as a missing entry. Two walks exist, one that gathers
// pages and folders together and a pair that gathers them apart, and they must agree. The helper
// joins the folders with blanks so that one string shows both the set and its order.
std::string folders_of(const std::filesystem::path& dir, const std::vector<std::filesystem::path>& excluded = {}) {
  std::vector<std::string> folders;
  collect_book_folders(dir, dir, excluded, folders);
  std::string out;
  for (const auto& f : folders) out += (out.empty() ? "" : " ") + f;
  return out;
}

TEST(BookWalk, TheBookFileAndItsOneDiagnostic) {
  TempDir dir;
  std::vector<model::Diagnostic> diagnostics;
  // A folder without a book file is no error: the defaults come back and nothing is reported.
  EXPECT_EQ(read_book_config(dir.path(), true, diagnostics), BookConfig{});
  EXPECT_TRUE(diagnostics.empty());
  write_text(dir / "zenip.toml", "title = \"Book\"\n");
  EXPECT_EQ(read_book_config(dir.path(), true, diagnostics).title, "Book");
  EXPECT_EQ(read_book_config(dir.path(), false, diagnostics), BookConfig{});  // a single page: not read
  write_text(dir / "zenip.toml", "title = [\n");
  // A file that can't be parsed gives the plain defaults, not the title read before. The list of
  // diagnostics is shared by the calls so far, so the count of 1 below also proves that the
  // earlier ones added nothing.
  EXPECT_EQ(read_book_config(dir.path(), true, diagnostics), BookConfig{});
  ASSERT_EQ(diagnostics.size(), 1u);
  EXPECT_EQ(diagnostics[0].severity, model::Severity::error);
  EXPECT_FALSE(diagnostics[0].line);
  EXPECT_TRUE(diagnostics[0].message.starts_with("zenip.toml is not valid and was ignored: ")) << diagnostics[0].message;
}

TEST(BookWalk, FoldersThatHoldPagesOrOnlyHiddenEntries) {
  TempDir dir;
  write_text(dir / "b/.gitkeep", "");
  write_text(dir / "pictures/x.png", "");
  write_text(dir / "c/d/page.md", "");
  write_text(dir / "node_modules/m/page.md", "");
  write_text(dir / ".git/page.md", "");
  write_text(dir / "dist/page.md", "");
  write_text(dir / "plug/zenip-plugin.toml", "");
  write_text(dir / "plug/sub/page.md", "");
  write_text(dir / "only-skipped/dist/page.md", "");
  write_text(dir / "archive/old.md", "");
  write_text(dir / "A/page.md", "");
  // The link leads back to a folder above itself. A walk that followed it blindly would go round
  // through `c/d/loop/d/loop` without end.
  std::filesystem::create_symlink(dir / "c", dir / "c/d/loop");
  // `b` counts because its one entry is hidden, `c` because a folder below it has a page.
  // `pictures` holds only a file that is no page, and `only-skipped` only a folder the walk skips,
  // so neither is listed; `plug` is a plugin, and `archive` is excluded by the caller.
  EXPECT_EQ(folders_of(dir.path(), {dir / "archive"}), "A b c c/d");
}

TEST(BookWalk, OneTreeWalkGivesBothWalks) {
  TempDir dir;
  write_text(dir / "a.md", "");
  write_text(dir / "B/x.md", "");
  write_text(dir / "B/y/z.markdown", "");
  write_text(dir / "keep/.gitkeep", "");
  write_text(dir / "ignored/p.md", "");
  write_text(dir / "plug/zenip-plugin.toml", "");
  // A link without a target is still listed as a page, but there is no status to read for it.
  std::filesystem::create_symlink(dir / "nowhere.md", dir / "broken.md");
  std::filesystem::create_symlink(dir / "B", dir / "link");
  std::vector<std::filesystem::path> excluded = {dir / "ignored"};
  std::vector<WalkedFile> walked;
  std::vector<std::string> folders;
  walk_book_tree(dir.path(), excluded, walked, folders);
  std::vector<std::filesystem::path> pages;
  plugin::collect_page_files(dir.path(), excluded, pages);
  std::vector<std::filesystem::path> walked_paths;
  for (const auto& w : walked) walked_paths.push_back(w.path);
  EXPECT_EQ(walked_paths, pages);
  std::vector<std::string> expected_folders;
  collect_book_folders(dir.path(), dir.path(), excluded, expected_folders);
  EXPECT_EQ(folders, expected_folders);
  for (const auto& w : walked) EXPECT_EQ(w.status.has_value(), w.path != dir / "broken.md") << w.path;

  // Leaving the page files' status to the caller finds the same pages and folders; only
  // a link to a page file has its status read, as its target's type needs it.
  std::filesystem::create_symlink(dir / "a.md", dir / "linked.md");
  std::vector<WalkedFile> left;
  std::vector<std::string> left_folders;
  walk_book_tree(dir.path(), excluded, left, left_folders, PageStatus::left_to_caller);
  // The pages are gathered again because `linked.md` is new; the expected folders still hold, as a
  // link to a file adds none.
  pages.clear();
  plugin::collect_page_files(dir.path(), excluded, pages);
  std::vector<std::filesystem::path> left_paths;
  for (const auto& w : left) left_paths.push_back(w.path);
  EXPECT_EQ(left_paths, pages);
  EXPECT_EQ(left_folders, expected_folders);
  // `broken.md` has no status in this mode either, so `linked.md` is the only entry with one.
  for (const auto& w : left) EXPECT_EQ(w.status.has_value(), w.path == dir / "linked.md") << w.path;
}

TEST(BookWalk, ExcludedFromTheBook) {
  TempDir dir;
  write_text(dir / "zenip.toml", "ignore = [\"notes\"]\n");
  write_text(dir / "plug/zenip-plugin.toml", "");
  struct Case {
    std::filesystem::path path;
    bool excluded;
  };
  // Few of these paths exist, so the answer comes from the path, the `ignore` list and the
  // plugin's manifest. Ignoring `notes` reaches all that lies below it but not `notes2`. A hidden
  // name counts only as the last part: `.notes` is out, `.notes/plan.md` is not.
  const std::vector<Case> cases = {
      {dir / ".notes", true},         {dir / "archive/x", true},  {dir / "templates", true},
      {dir / "build", true},          {dir / "plug", true},       {dir / "notes", true},
      {dir / "notes/deep/x.md", true}, {dir / ".notes/plan.md", false}, {dir / "notes2", false},
      {dir / "docs", false},          {dir / "a/..", true},       {"/", true},
  };
  for (const auto& c : cases) EXPECT_EQ(is_excluded_from_book(dir.path(), c.path), c.excluded) << c.path;
}

TEST(BookWalk, NamesAndKeys) {
  // Only the last part of the id counts, and upper or lower case makes no difference.
  for (std::string id : {"docs/README", "docs/Index", "home", "readme"}) EXPECT_TRUE(is_home_page_name(id)) << id;
  for (std::string id : {"docs/index-old", "docs/indexes", "readme/x"}) EXPECT_FALSE(is_home_page_name(id)) << id;
  struct Key {
    std::string id;
    std::string key;
  };
  // After `archive/`, one stamp folder is dropped if it is well formed, with or without a counter
  // such as `-2`. A dash without a number or a month of one digit makes it an ordinary folder
  // name, which stays in the key.
  const std::vector<Key> keys = {
      {"archive/2025-01-02-030405/docs/plan", "docs/plan"},
      {"archive/2025-01-02-030405-2/docs/plan", "docs/plan"},
      {"archive/docs/plan", "docs/plan"},
      {"archive/notes", "notes"},
      {"docs/plan", "docs/plan"},
      {"archive/2025-01-02-030405-/x", "2025-01-02-030405-/x"},
      {"archive/2025-1-02-030405/x", "2025-1-02-030405/x"},
  };
  for (const auto& k : keys) EXPECT_EQ(archive_key_of(k.id), k.key) << k.id;
  EXPECT_TRUE(is_archive_stamp("2025-01-02-030405-12"));
  EXPECT_FALSE(is_archive_stamp("2025-01-02-030405x"));
  EXPECT_TRUE(path_within("/a/b/c", "/a/b"));
  // A path lies within itself, and a slash at the end of the folder changes nothing.
  EXPECT_TRUE(path_within("/a/b", "/a/b/"));
  // Whole names are compared: `/a/bc` begins with the text `/a/b` but is not below it.
  EXPECT_FALSE(path_within("/a/bc", "/a/b"));
}

}  // namespace
}  // namespace zenip::book
