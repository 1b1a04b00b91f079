// The walk that finds a book's page files.
#include <gtest/gtest.h>

#include "plugin/page_walk.hpp"
#include "support/scoped.hpp"

namespace zenip::plugin {
namespace {

using zenip::testing::TempDir;
using zenip::testing::write_text;

// The pages found, relative to the walked folder, joined by " ".
std::string walk(const std::filesystem::path& folder, const std::vector<std::filesystem::path>& excluded = {}) {
  // collect_page_files appends to the vector it is handed, in walk order. Nothing is sorted here,
  // so the string shows the order of the walk itself.
  std::vector<std::filesystem::path> pages;
  collect_page_files(folder, excluded, pages);
  std::string out;
  // lexically_relative works on the path text alone and resolves no links, so a page reached
  // through a link keeps the link's name, as in link/a.md.
  for (const auto& page : pages) out += (out.empty() ? "" : " ") + page.lexically_relative(folder).string();
  return out;
}

TEST(PageWalk, DepthFirstInByteOrderOfNames) {
  TempDir dir;
  write_text(dir / "a.md", "");
  write_text(dir / "B.md", "");
  write_text(dir / "x/y.md", "");
  write_text(dir / "x/z/deep.markdown", "");
  // Names compare as bytes: "B" (0x42) comes before "a" (0x61). Inside x/, "y.md" precedes the
  // folder "z", whose page follows one level deeper.
  EXPECT_EQ(walk(dir.path()), "B.md a.md x/y.md x/z/deep.markdown");
}

TEST(PageWalk, OnlyLowerCaseMarkdownExtensionsArePages) {
  TempDir dir;
  // ".md" has no name before its extension and "md" has no dot, so neither is a page, while
  // "a.b.md" counts by its last extension.
  for (std::string name : {"README.MD", "page.Md", "page.markdown", "notes.txt", ".md", "plain", "a.b.md", "md"})
    write_text(dir / name, "");
  EXPECT_EQ(walk(dir.path()), "a.b.md page.markdown");
}

TEST(PageWalk, PluginBuildHiddenAndExcludedEntriesArePassedOver) {
  TempDir dir;
  write_text(dir / "plug/zenip-plugin.toml", "");
  write_text(dir / "plug/README.md", "");
  // Only a file of this name turns a folder into a plugin, so odd/page.md is still expected while
  // plug/README.md is passed over.
  std::filesystem::create_directories(dir / "odd/zenip-plugin.toml");  // a folder of that name
  write_text(dir / "odd/page.md", "");
  // The skipped folder names match exactly: "Dist" differs in case and "distribution" only begins
  // like "dist", so both are walked.
  for (std::string name : {"dist", "node_modules", "build", "target", "vendor", "Dist", "distribution"})
    write_text(dir / name / "p.md", "");
  write_text(dir / ".drafts/p.md", "");
  write_text(dir / ".hidden.md", "");
  write_text(dir / "archive/old.md", "");
  write_text(dir / "skip.md", "");
  write_text(dir / "keep.md", "");
  // The doubled slash spells the path of skip.md differently from the way the walk builds it, so
  // an exclusion cannot rest on equal strings.
  std::vector<std::filesystem::path> excluded = {dir.path() / "archive", std::filesystem::path(dir.path().string() + "//skip.md")};
  EXPECT_EQ(walk(dir.path(), excluded), "Dist/p.md distribution/p.md keep.md odd/page.md");
}

TEST(PageWalk, LinksAreFollowedAndLoopsEnd) {
  TempDir dir;
  write_text(dir / "real/a.md", "");
  // "link" sorts before "real", so the folder is entered under the link's name first and real/
  // adds nothing later.
  std::filesystem::create_symlink(dir / "real", dir / "link");
  // A link with no target is still listed, judged by its name.
  std::filesystem::create_symlink(dir / "nowhere.md", dir / "broken.md");
  std::filesystem::create_symlink(dir.path(), dir / "real/up");  // a loop back to the top
  std::filesystem::create_symlink(dir / "real", dir / "real/self");
  // Each folder once, whatever path reaches it: real/ was walked as link/.
  EXPECT_EQ(walk(dir.path()), "broken.md link/a.md");
}

TEST(PageWalk, AFolderThatCannotBeListedAddsNothing) {
  TempDir dir;
  EXPECT_EQ(walk(dir / "missing"), "");
  write_text(dir / "file.md", "");
  // A file given as the folder to walk gives no page either, not even itself.
  EXPECT_EQ(walk(dir / "file.md"), "");
}

TEST(PageWalk, SharedPieces) {
  EXPECT_TRUE(is_never_walked_name("node_modules"));
  EXPECT_FALSE(is_never_walked_name("Node_modules"));
  EXPECT_TRUE(is_page_file_name("x.md"));
  EXPECT_FALSE(is_page_file_name(".markdown"));
  FolderTrail trail;
  // An entry is known by both numbers together: (1, 3) is new although 1 was seen before.
  EXPECT_TRUE(trail.enter(1, 2));
  EXPECT_FALSE(trail.enter(1, 2));
  EXPECT_TRUE(trail.enter(1, 3));
  // Once entered, never again, whichever path leads back to it.
  EXPECT_FALSE(trail.enter(1, 2));
}

}  // namespace
}  // namespace zenip::plugin
