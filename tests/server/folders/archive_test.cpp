// Archiving, restoring and deleting folders on real files, the freedesktop Trash in a
// temporary HOME, the archive's stamps in UTC from a fixed clock.
#include <gtest/gtest.h>

#include "book/markdown_files.hpp"
#include "server/pages/pages.hpp"
#include "server/state/clock.hpp"
#include "folder_fixture.hpp"

namespace zenip::server::folders::testing {
namespace {

using zenip::testing::ScopedEnv;

// The tests call the folder handlers in-process on a book of real files, then compare the disk,
// the threads, the favorites and the events with what the handler answered. Files are written
// before `open_book`, and threads and favorites are added after it. Archiving moves a folder below
// a stamp folder whose `.zenip-folder` marker records the former key, and restoring reads that key
// back. An undo token from one step feeds the later undo, so the answers have to be kept.
class Archive : public FolderFixture {
 protected:
  void SetUp() override {
    FolderFixture::SetUp();
    set_clock_override("2026-10-14T17:01:18Z");
  }
  void TearDown() override {
    // The override is set through a free function and outlives the fixture, so it is cleared here
    // or later tests in the same process would run on the fixed time.
    set_clock_override(std::nullopt);
    FolderFixture::TearDown();
  }
  // The stamp folder of an archived folder keyed q4 (the fixed clock may tick on).
  std::string stamp_of(const model::FolderResult& archived) {
    EXPECT_TRUE(archived.folder.starts_with("archive/2026-10-14-1701")) << archived.folder;
    // Cuts the three characters of `/q4`, so `archive/2026-10-14-170118/q4` becomes
    // `archive/2026-10-14-170118`. A key of another length would need another cut.
    return archived.folder.substr(0, archived.folder.size() - 3);
  }

  void write_book() {
    write_text(book() / "index.md", "# Home\n\n[Goals](q4/ziele.md)\n");
    // The detour through `../q4/` is deliberate: it still resolves while the folder is called q4,
    // but leads elsewhere once the folder comes back under another name.
    write_text(book() / "q4" / "ziele.md", "# Ziele\n\n[Plan](../q4/plan.markdown), [home](../index.md)\n");
    write_text(book() / "q4" / "plan.markdown", "# Plan\n\n[Goals](../q4/ziele.md)\n");
    write_text(book() / "zenip.toml", "[[sections]]\nid = \"q4\"\ntitle = \"Quarter\"\norder = 3\n");
    open_book();
    add_thread("c1", {"q4/ziele"}, 1);
    // `q4x/` only shares its first letters with `q4/`; it shows whether a step matches whole
    // folder names or mere prefixes.
    set_favorites({"q4/", "q4/ziele", "q4x/"});
  }
};

TEST_F(Archive, AFolderGoesIntoAStampFolderWithItsMarkerAndComesBackOnUndo) {
  write_book();
  const auto archived = handle_folder_archive(*state_, target("q4"));
  const auto stamp_ = stamp_of(archived);
  EXPECT_EQ(archived.folder, stamp_ + "/q4");
  EXPECT_EQ(archived.title, "Quarter");
  EXPECT_EQ(archived.pages, 2u);
  EXPECT_EQ(archived.threads, 1u);
  EXPECT_EQ(read_text(book() / stamp_ / ".zenip-folder"), "q4\n");
  EXPECT_TRUE(stdfs::exists(book() / stamp_ / "q4" / "plan.markdown"));
  EXPECT_EQ(thread_page(0), stamp_ + "/q4/ziele");
  // The star of the folder and the star of its page both follow the move, and the order of the
  // list is kept.
  EXPECT_EQ(favorites(), (std::vector<std::string>{stamp_ + "/q4/", stamp_ + "/q4/ziele", "q4x/"}));
  EXPECT_EQ(event_kinds(), (std::vector<std::string>{"folder_archived q4"}));
  EXPECT_EQ(read_text(book() / "index.md"), "# Home\n\n[Goals](q4/ziele.md)\n") << "links stay as written";

  const auto back = undo(archived.undo);
  EXPECT_EQ(back.folder, "q4");
  EXPECT_EQ(back.pages, 2u);
  EXPECT_TRUE(stdfs::exists(book() / "q4" / "ziele.md"));
  EXPECT_FALSE(stdfs::exists(book() / "archive")) << "the emptied archive goes";
  EXPECT_EQ(thread_page(0), "q4/ziele");
  EXPECT_EQ(favorites(), (std::vector<std::string>{"q4/", "q4/ziele", "q4x/"}));
}

TEST_F(Archive, RefusalsOfArchiveAndDelete) {
  write_text(book() / "q4" / "ziele.md", "# Ziele\n");
  write_text(book() / "empty" / ".gitkeep", "");
  write_text(book() / "done" / "a.md", "---\nstatus: done\n---\n# A\n");
  // `file_into` sends pages with status done into `done`, so that folder is filled by a property
  // and cannot be archived as a whole.
  write_text(book() / "zenip.toml", "[[properties]]\nname = \"status\"\nfile_into = { done = \"done\" }\n");
  open_book();
  expect_error([&] { handle_folder_archive(*state_, target("empty")); }, "Empty holds no pages: delete it instead");
  expect_error([&] { handle_folder_archive(*state_, target("done")); }, "Done fills by status: archive its pages one by one");
  expect_error([&] { handle_folder_delete(*state_, target("q4")); }, "Q4 holds 1 pages: archive it instead");
  // Keys are matched by case: `Q4` is the title shown for the folder, not its key.
  expect_error([&] { handle_folder_archive(*state_, target("Q4")); }, "the book has no folder `Q4`");
  EXPECT_TRUE(stdfs::exists(book() / "q4" / "ziele.md"));
}

TEST_F(Archive, TheMarkerIsWrittenBeforeTheFolderMoves) {
  write_book();
  // A plain file named `archive` keeps the stamp folder from being made, so the step fails at the
  // marker. Were the folder moved first, it would be left without a record of where it came from.
  write_text(book() / "archive", "a file where the archive would be");
  EXPECT_THROW(handle_folder_archive(*state_, target("q4")), Error);
  EXPECT_TRUE(stdfs::exists(book() / "q4" / "ziele.md")) << "no marker, no move";
  EXPECT_EQ(thread_page(0), "q4/ziele");
}

TEST_F(Archive, RestoringBesideATakenNameRewritesLinksOfEveryPageAndCarriesTheEntry) {
  write_book();
  const auto archived = handle_folder_archive(*state_, target("q4"));
  // Takes the name q4 while the old folder is archived, so the restore has to pick `q4-2`.
  write_text(book() / "q4" / "new.md", "# New\n");
  const auto restored = handle_folder_restore(*state_, target("q4"));
  EXPECT_EQ(restored.folder, "q4-2");
  EXPECT_EQ(restored.title, "Quarter");
  EXPECT_EQ(restored.pages, 2u);
  EXPECT_FALSE(restored.undo);
  // Left as written, the first link would now lead into the new q4 folder. `../index.md` stays,
  // since `q4-2` lies at the same depth.
  EXPECT_EQ(read_text(book() / "q4-2" / "ziele.md"), "# Ziele\n\n[Plan](plan.markdown), [home](../index.md)\n");
  EXPECT_EQ(read_text(book() / "q4-2" / "plan.markdown"), "# Plan\n\n[Goals](ziele.md)\n")
      << "a .markdown page's links follow too";
  EXPECT_FALSE(stdfs::exists(book() / "archive"));
  EXPECT_EQ(thread_page(0), "q4-2/ziele");
  const auto toml = read_text(book() / "zenip.toml");
  EXPECT_NE(toml.find("id = \"q4-2\"\ntitle = \"Quarter\"\norder = 3\n"), std::string::npos) << toml;
  // The closing quote in the searched text keeps the `q4-2` entry from matching.
  EXPECT_NE(toml.find("id = \"q4\"\n"), std::string::npos) << "the former entry stays";
  (void)archived;
}

TEST_F(Archive, RestoringToAFreePlaceByEitherNameRewritesNothing) {
  write_book();
  const auto archived = handle_folder_archive(*state_, target("q4"));
  const auto toml = read_text(book() / "zenip.toml");
  // The archived place names the folder as well as its former key does, and slashes around it are
  // ignored.
  const auto restored = handle_folder_restore(*state_, target("/" + archived.folder + "/"));
  EXPECT_EQ(restored.folder, "q4");
  EXPECT_EQ(read_text(book() / "q4" / "ziele.md"), "# Ziele\n\n[Plan](../q4/plan.markdown), [home](../index.md)\n");
  EXPECT_EQ(read_text(book() / "zenip.toml"), toml);
  expect_error([&] { handle_folder_restore(*state_, target("q4")); }, "the archive holds no folder `q4`");
}

TEST_F(Archive, AMarkerThatLeadsOutOfTheBookIsNoMarker) {
  write_text(book() / "index.md", "# Home\n");
  int n = 0;
  // Keys that climb out, are absolute, or hold a dot or empty segment, and an empty key; none of
  // them may count as a folder to restore.
  for (const std::string key : {"../../outside", "/etc", "a/../../b", "./q4", "a//b", ""}) {
    // The counter gives each marker a stamp folder of its own, `2026-01-01-000000-1` and so on.
    const auto stamp = book() / "archive" / ("2026-01-01-000000-" + std::to_string(++n));
    write_text(stamp / ".zenip-folder", key + "\n");
    write_text(stamp / "x.md", "# X\n");
  }
  open_book();
  // Besides the raw keys, the shortened names `outside`, `etc` and `b` are tried, in case a bad
  // key was reduced to its last part instead of being dropped.
  for (const std::string name : {"../../outside", "/etc", "outside", "etc", "a/../../b", "b"}) {
    expect_error([&] { handle_folder_restore(*state_, target(name)); },
                 "the archive holds no folder `" + std::string(trim_folder_slashes(name)) + "`");
  }
  EXPECT_FALSE(stdfs::exists(dir_ / "outside"));
}

TEST_F(Archive, DeletingAnEmptyFolderTrashesItTakesItsEntriesAndComesBack) {
  write_text(book() / "index.md", "# Home\n");
  // A folder counts as empty by its pages: a subfolder with only a `.gitkeep` does not stand in
  // the way of deleting.
  write_text(book() / "q4" / "pics" / ".gitkeep", "");
  const std::string toml =
      "# mine\n[[sections]]\nid = \"q4\"\ntitle = \"Q\"\n\n[[sections]]\nid = \"q4/pics\"\norder = 1\n\n"
      "[[sections]]\nid = \"q4x\"\ntitle = \"X\"\n";
  write_text(book() / "zenip.toml", toml);
  open_book();
  set_favorites({"q4/", "index"});
  const auto deleted = handle_folder_delete(*state_, target("q4"));
  EXPECT_EQ(deleted.folder, "q4");
  EXPECT_FALSE(stdfs::exists(book() / "q4"));
  EXPECT_TRUE(stdfs::exists(trash() / "files" / "q4" / "pics" / ".gitkeep"));
  // The entries of the folder and of its subfolder go; the comment and the entry of `q4x`, alike
  // only in prefix, stay.
  EXPECT_EQ(read_text(book() / "zenip.toml"), "# mine\n\n[[sections]]\nid = \"q4x\"\ntitle = \"X\"\n");
  EXPECT_EQ(favorites(), (std::vector<std::string>{"index"}));
  undo(deleted.undo);
  EXPECT_TRUE(stdfs::exists(book() / "q4" / "pics" / ".gitkeep"));
  EXPECT_EQ(read_text(book() / "zenip.toml"), toml);
}

TEST_F(Archive, ADeleteTheTrashRefusesPutsTheBookFileBack) {
  write_text(book() / "index.md", "# Home\n");
  write_text(book() / "q4" / ".gitkeep", "");
  const std::string toml = "[[sections]]\nid = \"q4\"\ntitle = \"Q\"\n";
  write_text(book() / "zenip.toml", toml);
  open_book();
  // Without HOME the Trash has no place, so the delete fails. The book file must then read as
  // before, or the folder would remain without its title.
  ScopedEnv no_home{"HOME", nullptr};
  EXPECT_THROW(handle_folder_delete(*state_, target("q4")), Error);
  EXPECT_TRUE(stdfs::exists(book() / "q4" / ".gitkeep"));
  EXPECT_EQ(read_text(book() / "zenip.toml"), toml);
}

TEST_F(Archive, DeletingAnArchivedFolderTakesItsThreadsAndPageUndeleteBringsThemBack) {
  write_book();
  // This thread also hangs on `index`, so it outlives the folder; `c1` has no other page and goes
  // with it.
  add_thread("c2", {"q4/ziele", "index"}, 2);
  const auto archived = handle_folder_archive(*state_, target("q4"));
  const auto stamp_ = stamp_of(archived);
  const auto deleted = handle_folder_delete_archived(*state_, target("q4"));
  EXPECT_EQ(deleted.folder, archived.folder);
  EXPECT_EQ(deleted.pages, 2u);
  EXPECT_EQ(deleted.threads, 1u);
  EXPECT_EQ(thread_ids(), (std::vector<std::string>{"c2"}));
  EXPECT_FALSE(stdfs::exists(book() / "archive"));
  EXPECT_EQ(favorites(), (std::vector<std::string>{"q4x/"}));
  ASSERT_TRUE(deleted.undo);
  pages::handle_page_undelete(*state_, {*deleted.undo});
  // The undelete puts the folder back into the archive, not at q4, and the marker returns with it
  // so that a restore can still find the way home.
  EXPECT_TRUE(stdfs::exists(book() / archived.folder / "ziele.md"));
  EXPECT_EQ(read_text(book() / stamp_ / ".zenip-folder"), "q4\n");
  EXPECT_EQ(thread_ids(), (std::vector<std::string>{"c1", "c2"}));
}

TEST(MarkdownFiles, ALinkBackUpIsWalkedOnce) {
  zenip::testing::TempDir dir;
  write_text(dir.path() / "a" / "x.md", "x");
  write_text(dir.path() / "a" / "y.markdown", "y");
  write_text(dir.path() / "a" / "z.txt", "z");
  // The link points at its own parent. A walk that kept following it would list the two Markdown
  // files again on each round; `z.txt` is not counted at all.
  stdfs::create_directory_symlink(dir.path() / "a", dir.path() / "a" / "loop");
  std::vector<stdfs::path> files;
  book::collect_markdown_files(dir.path() / "a", files);
  EXPECT_EQ(files.size(), 2u);
}

}  // namespace
}  // namespace zenip::server::folders::testing
