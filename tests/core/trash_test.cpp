// The Trash as Linux file managers keep it, and the no-replace move under it, on real
// files in a temporary home folder.
#include <gtest/gtest.h>

#include <time.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "core/env.hpp"
#include "core/error.hpp"
#include "core/move_path.hpp"
#include "core/trash.hpp"
#include "support/fake_clock.hpp"
#include "support/scoped.hpp"

namespace zenip::fs {
namespace {

namespace stdfs = std::filesystem;
using testing::read_text;
using testing::ScopedEnv;
using testing::TempDir;
using testing::write_text;

// Members are built in the order they stand in, so dir_ must come before home_, whose initializer
// uses it. With HOME inside the temporary folder and XDG_DATA_HOME unset, the Trash lands at the
// path trash() gives.
class Trash : public ::testing::Test {
 protected:
  stdfs::path trash() const { return dir_ / "home" / ".local" / "share" / "Trash"; }
  TempDir dir_;
  // Shared by a test's moves, so that numbering can go on from one move to the next.
  TrashNames names_;
  ScopedEnv home_{"HOME", (dir_ / "home").string()};
  ScopedEnv data_{"XDG_DATA_HOME", nullptr};
};

TEST_F(Trash, AFileGoesToFilesWithAnInfoFileSayingWhereItWas) {
  const auto file = dir_ / "book" / "plan old.md";
  write_text(file, "# Plan\n");
  const auto trashed = move_to_trash(names_, file);
  EXPECT_EQ(trashed, trash() / "files" / "plan old.md");
  EXPECT_FALSE(stdfs::exists(file));
  EXPECT_EQ(read_text(trashed), "# Plan\n");
  const std::string info = read_text(trash() / "info" / "plan old.md.trashinfo");
  // The path stands percent-encoded, with a space as %20. The date isn't compared here because the
  // real clock supplies it.
  EXPECT_TRUE(info.starts_with("[Trash Info]\nPath=" + trash_path_text(file) + "\nDeletionDate=")) << info;
  EXPECT_NE(trash_path_text(file).find("plan%20old.md"), std::string::npos);
  // The date's value is open but its width is fixed, so the total size shows that nothing else
  // stands in the file. Any date of the same form would do in this sample.
  EXPECT_EQ(info.size(), std::string("[Trash Info]\nPath=\nDeletionDate=2026-12-17T16:05:09\n").size() +
                             trash_path_text(file).size());
}

// The deletion date is the local time of the clock in use: a clock a test set says
// when the page went, whatever the machine's clock says.
TEST_F(Trash, TheDeletionDateIsTheTimeOfTheClockInUse) {
  testing::FakeClock clock;
  UseEnv in_use(clock);
  const auto moment = std::chrono::sys_days(std::chrono::year(2031) / 5 / 6) + std::chrono::hours(7) +
                      std::chrono::minutes(8) + std::chrono::seconds(9);
  // Advances by the distance to the wanted moment, so the test needn't know where the fake clock
  // starts.
  clock.advance(std::chrono::duration_cast<std::chrono::steady_clock::duration>(moment - clock.system_now()));
  {
    // The date is written in local time, so the zone is pinned to UTC for the move. tzset makes
    // the C library take up the change; the second call, after this scope, does the same once the
    // override has ended.
    ScopedEnv utc("TZ", "UTC");
    ::tzset();
    const auto file = dir_ / "book" / "plan.md";
    write_text(file, "# Plan\n");
    move_to_trash(names_, file);
  }
  ::tzset();
  const std::string info = read_text(trash() / "info" / "plan.md.trashinfo");
  EXPECT_TRUE(info.ends_with("\nDeletionDate=2031-05-06T07:08:09\n")) << info;
}

// plan.md and 2 are taken by files and 3 by an info file alone, so the page gets 4.
TEST_F(Trash, TakenNamesCountOnFromTwo) {
  write_text(trash() / "files" / "plan.md", "a");
  write_text(trash() / "files" / "plan 2.md", "b");
  // A name an info file claims is taken too, even before its file arrived.
  write_text(trash() / "info" / "plan 3.md.trashinfo", "[Trash Info]\n");
  write_text(dir_ / "docs" / "plan.md", "c");
  EXPECT_EQ(move_to_trash(names_, dir_ / "docs" / "plan.md"), trash() / "files" / "plan 4.md");
}

// The same name trashed again and again goes on from its last number, and still never
// takes a name another program claimed meanwhile, nor one given back by a restore.
TEST_F(Trash, ANameTrashedAgainTakesTheNextFreeNumber) {
  const auto page = dir_ / "docs" / "untitled.md";
  std::vector<std::string> names;
  for (int i = 0; i < 3; ++i) {
    // Written anew in each round, since the move before took the page away.
    write_text(page, "x");
    names.push_back(move_to_trash(names_, page).filename().string());
  }
  EXPECT_EQ(names, (std::vector<std::string>{"untitled.md", "untitled 2.md", "untitled 3.md"}));
  // Number 4 is now claimed by an info file and number 2 is free again after the restore. The next
  // page still gets 5: counting goes on after 3, skips the claimed 4 and doesn't return to 2.
  write_text(trash() / "info" / "untitled 4.md.trashinfo", "[Trash Info]\n");
  restore_from_trash(trash() / "files" / "untitled 2.md", dir_ / "docs" / "back.md");
  write_text(page, "y");
  const auto trashed = move_to_trash(names_, page);
  EXPECT_EQ(trashed.filename().string(), "untitled 5.md");
  EXPECT_EQ(read_text(trashed), "y");
  EXPECT_EQ(read_text(trash() / "files" / "untitled 3.md"), "x");
}

TEST_F(Trash, NamesWithoutAnExtensionAreNamedAsPages) {
  struct Case {
    std::string name;
    std::string trashed;
  };
  // A leading dot starts no extension, so .env gets .md added. The final dot of "a." does count as
  // an extension, an empty one, and the name stays as it is.
  for (const Case& c : {Case{"notes", "notes.md"}, Case{".env", ".env.md"}, Case{"a.", "a."}, Case{"x.txt", "x.txt"}}) {
    write_text(dir_ / c.name, "x");
    EXPECT_EQ(move_to_trash(names_, dir_ / c.name).filename().string(), c.trashed) << c.name;
  }
}

TEST_F(Trash, WithoutHomeNothingMoves) {
  ScopedEnv no_home("HOME", nullptr);
  write_text(dir_ / "plan.md", "x");
  try {
    move_to_trash(names_, dir_ / "plan.md");
    // FAIL returns from the test and throws nothing, so the handler below can't mistake it for the
    // expected error.
    FAIL() << "moved";
  } catch (const Error& error) {
    EXPECT_EQ(error.message(), "HOME is not set");
  }
  EXPECT_TRUE(stdfs::exists(dir_ / "plan.md"));
}

TEST_F(Trash, XdgDataHomeNamesTheTrashsFolder) {
  // Overrides the fixture's unset variable for this test. The Trash folder then lies directly in
  // the named folder, without .local/share.
  ScopedEnv data("XDG_DATA_HOME", (dir_ / "data").string());
  write_text(dir_ / "plan.md", "x");
  EXPECT_EQ(move_to_trash(names_, dir_ / "plan.md"), dir_ / "data" / "Trash" / "files" / "plan.md");
}

TEST_F(Trash, RestoringPutsTheFileBackAndForgetsItsInfo) {
  write_text(dir_ / "book" / "a.md", "x");
  const auto trashed = move_to_trash(names_, dir_ / "book" / "a.md");
  // The folder sub doesn't exist yet, so restoring must also make the target's folders.
  restore_from_trash(trashed, dir_ / "book" / "sub" / "a.md");
  EXPECT_EQ(read_text(dir_ / "book" / "sub" / "a.md"), "x");
  EXPECT_FALSE(stdfs::exists(trash_info_of(trashed)));
}

TEST_F(Trash, AFailedMoveGivesTheClaimedNameBack) {
  EXPECT_THROW(move_to_trash(names_, dir_ / "missing.md"), Error);
  // An info file left behind would keep the name taken: the next missing.md would then be numbered
  // 2.
  EXPECT_FALSE(stdfs::exists(trash() / "info" / "missing.md.trashinfo"));
}

TEST(MovePath, ATakenTargetIsNeverReplaced) {
  TempDir dir;
  write_text(dir / "a.md", "a");
  write_text(dir / "b.md", "b");
  try {
    move_path(dir / "a.md", dir / "b.md");
    FAIL() << "replaced";
  } catch (const Error& error) {
    // The message names the target, not the source. Both files must also keep their text, so a
    // refused move changes nothing on either side.
    EXPECT_EQ(error.message(), (dir / "b.md").string() + " exists already");
  }
  EXPECT_EQ(read_text(dir / "b.md"), "b");
  EXPECT_EQ(read_text(dir / "a.md"), "a");
}

TEST(MovePath, MakesTheFoldersTheTargetNeeds) {
  TempDir dir;
  write_text(dir / "a.md", "a");
  // Two levels are missing here, not just the last folder.
  move_path(dir / "a.md", dir / "x" / "y" / "a.md");
  EXPECT_EQ(read_text(dir / "x" / "y" / "a.md"), "a");
}

TEST(MovePath, TheCopyFallbackCreatesItsTargetExclusively) {
  TempDir dir;
  write_text(dir / "a.md", "a");
  write_text(dir / "b.md", "b");
  // Called directly, so the test needs no second file system. The refused copy must leave b.md
  // whole, and a.md must survive it, because the second call still moves it. After a copy that
  // succeeds the source is gone, as after a rename.
  EXPECT_THROW(move_file_by_copy(dir / "a.md", dir / "b.md"), Error);
  EXPECT_EQ(read_text(dir / "b.md"), "b");
  move_file_by_copy(dir / "a.md", dir / "c.md");
  EXPECT_EQ(read_text(dir / "c.md"), "a");
  EXPECT_FALSE(stdfs::exists(dir / "a.md"));
}

}  // namespace
}  // namespace zenip::fs
