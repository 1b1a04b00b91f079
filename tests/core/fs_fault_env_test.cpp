// The FaultEnv's disk, which the store's power-cut and disk-trouble tests stand on:
// what a power cut leaves of each way of writing a file, and how its faults fail the
// calls they name as the system would.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/env.hpp"
#include "core/error.hpp"
#include "core/fs.hpp"
#include "support/fault_env.hpp"
#include "support/scoped.hpp"

namespace zenip::testing {
namespace {

namespace stdfs = std::filesystem;

// The file's bytes now, or none when there is no file.
std::optional<std::string> bytes_at(const stdfs::path& path) { return fs::read_regular_file(path); }

// ASSERT_EQ returns only from this helper, so after a failed write the test is marked failed but
// the calling case runs on.
void write_through(int fd, const std::string& bytes) { ASSERT_EQ(fs::write_all(fd, bytes), 0); }

// Makes the folder's entries durable: names made in it, moved in or out, or removed. The bytes of
// the files it holds are not covered and need a sync of their own.
void sync_folder(const stdfs::path& folder) {
  fs::OwnedFd fd(env().open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0));
  ASSERT_TRUE(fd);
  ASSERT_EQ(env().fsync(fd.get()), 0);
}

// One way of changing the folder, and what a power cut right after it must leave.
struct CutCase {
  const char* name;
  // Run with the folder (holding "file" with "old" in it, at rest) and the Env in use.
  std::function<void(const stdfs::path& folder)> before_cut;
  // An empty optional and an empty string differ here: the first means the name is gone, the
  // second that the file is there with no bytes in it.
  std::optional<std::string> file_after;                  // what "file" holds after the cut; none: gone
  // Cases that leave this out still check something: no "other" may be there after the cut.
  std::optional<std::string> other_after = std::nullopt;  // and "other"
};

class FaultEnvCut : public ::testing::TestWithParam<CutCase> {};

// "file" is written before the FaultEnv is put in use, so the model takes it as already durable.
// Only what before_cut does through the Env is in question when the power goes.
TEST_P(FaultEnvCut, LeavesWhatWasSynced) {
  TempDir folder;
  write_text(folder / "file", "old");
  FaultEnv disk;
  UseEnv in_use(disk);
  GetParam().before_cut(folder.path());
  disk.cut_power();
  disk.restore_power();
  EXPECT_EQ(bytes_at(folder / "file"), GetParam().file_after);
  EXPECT_EQ(bytes_at(folder / "other"), GetParam().other_after);
  // The model's own restores leave nothing behind.
  for (const auto& entry : stdfs::directory_iterator(folder.path())) {
    // A cut that brings back old bytes or names may need files of its own in the folder; one left
    // over would show up here as a third name.
    EXPECT_TRUE(entry.path().filename() == "file" || entry.path().filename() == "other") << entry.path();
  }
}

const std::vector<CutCase> cut_cases = {
    {"appended_then_synced",
     [](const stdfs::path& folder) {
       fs::OwnedFd fd = fs::open_append(folder / "file");
       write_through(fd.get(), " synced");
       ASSERT_EQ(fs::sync_data(fd.get()), 0);
       // Written after the sync, so the cut takes the file back to "old synced" and not all the
       // way to "old".
       write_through(fd.get(), " lost");
     },
     "old synced"},
    {"cut_back_without_sync",
     [](const stdfs::path& folder) {
       fs::OwnedFd fd = fs::open_append(folder / "file");
       // Before the cut the file holds just "o". Shortening needs a sync as much as writing does,
       // so the two bytes cut off come back.
       ASSERT_EQ(fs::truncate_to(fd.get(), 1), 0);
     },
     "old"},
    {"replaced_with_flush", [](const stdfs::path& folder) { fs::write_file_atomic(folder / "file", "new"); }, "new"},
    {"replaced_without_flush",
     [](const stdfs::path& folder) { ASSERT_FALSE(fs::replace_file(folder / "file", "new", {.flush = false})); },
     "old"},
    {"created_without_folder_sync",
     [](const stdfs::path& folder) {
       fs::OwnedFd fd(env().open((folder / "other").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
       write_through(fd.get(), "made");
       // This sync covers the new file's bytes only. Its name is an entry of the folder, which is
       // never synced, so "other" is gone after the cut.
       ASSERT_EQ(env().fsync(fd.get()), 0);
     },
     "old", std::nullopt},
    {"created_and_folder_synced",
     [](const stdfs::path& folder) {
       fs::OwnedFd fd(env().open((folder / "other").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
       write_through(fd.get(), "made");
       ASSERT_EQ(env().fsync(fd.get()), 0);
       // With the bytes synced first and the name after them, both survive.
       sync_folder(folder);
     },
     "old", "made"},
    {"created_and_folder_synced_before_the_data",
     [](const stdfs::path& folder) {
       fs::OwnedFd fd(env().open((folder / "other").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
       // The name becomes durable while the file is still empty. The bytes written next are never
       // synced, so the cut leaves "other" in place with nothing in it.
       sync_folder(folder);
       write_through(fd.get(), "made");
     },
     "old", ""},
    // What create_new_file answers true for is there after a cut, its name too.
    {"created_new", [](const stdfs::path& folder) { ASSERT_TRUE(fs::create_new_file(folder / "other", "made")); },
     "old", "made"},
    {"renamed_without_folder_sync",
     [](const stdfs::path& folder) {
       // Without a sync of the folder the rename is undone as a whole: the old name is back and
       // the new one is gone.
       ASSERT_EQ(env().rename((folder / "file").c_str(), (folder / "other").c_str()), 0);
     },
     "old", std::nullopt},
    {"renamed_and_folder_synced",
     [](const stdfs::path& folder) {
       ASSERT_EQ(env().rename((folder / "file").c_str(), (folder / "other").c_str()), 0);
       sync_folder(folder);
     },
     std::nullopt, "old"},
    {"removed_without_folder_sync", [](const stdfs::path& folder) { fs::remove_file(folder / "file"); }, "old"},
    {"removed_and_folder_synced",
     [](const stdfs::path& folder) {
       // The removal alone would be undone by a cut, as the case before shows; the folder's sync
       // makes it last.
       fs::remove_file(folder / "file");
       sync_folder(folder);
     },
     std::nullopt},
};

// The case names become part of the test names, where GoogleTest takes only letters, digits and
// underscores, and no name twice.
INSTANTIATE_TEST_SUITE_P(Writes, FaultEnvCut, ::testing::ValuesIn(cut_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// What a folder holds, every entry below it: "a/" for a folder, "a/page=old" for a file.
std::set<std::string> tree_of(const stdfs::path& folder) {
  // A set, because a directory listing comes in no fixed order; two trees are equal when they hold
  // the same entries.
  std::set<std::string> entries;
  for (const auto& entry : stdfs::recursive_directory_iterator(folder)) {
    const std::string name = entry.path().lexically_relative(folder).string();
    // A file that can't be read shows as "=?", so it fails the comparison with a visible mark
    // instead of passing for an empty file.
    entries.insert(entry.is_directory() ? name + "/" : name + "=" + bytes_at(entry.path()).value_or("?"));
  }
  return entries;
}

// Answers 0 when the move was made. The cases check that, since a refused move would leave the
// tree at rest and pass for one undone by the cut.
int renamed(const stdfs::path& from, const stdfs::path& to) { return env().rename_no_replace(from.c_str(), to.c_str()); }

// Leaves a file whose bytes are durable but whose name is not: the caller decides whether to sync
// the folder that holds it.
void make_file(const stdfs::path& path, const std::string& bytes) {
  fs::OwnedFd fd(env().open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
  ASSERT_TRUE(fd);
  write_through(fd.get(), bytes);
  ASSERT_EQ(env().fsync(fd.get()), 0);
}

// Like CutCase, but for changes to folders and moves between them, so the expected result is a
// whole tree and not two files.
struct FolderCutCase {
  const char* name;
  // Run with the folder (holding "a/page" with "old" in it, and an empty "b", at rest).
  std::function<void(const stdfs::path& folder)> before_cut;
  // Compared in full, so an entry that should have vanished fails the case just as a missing one
  // does.
  std::set<std::string> after;  // the whole tree after the cut
};

class FaultEnvFolderCut : public ::testing::TestWithParam<FolderCutCase> {};

// The starting tree is made before the FaultEnv is in use and so counts as durable. Folders are
// part of the comparison too: the empty "b" has to be there as "b/".
TEST_P(FaultEnvFolderCut, KeepsTheEntriesWhoseFoldersWereSynced) {
  TempDir folder;
  write_text(folder / "a" / "page", "old");
  stdfs::create_directories(folder / "b");
  FaultEnv disk;
  UseEnv in_use(disk);
  GetParam().before_cut(folder.path());
  disk.cut_power();
  disk.restore_power();
  EXPECT_EQ(tree_of(folder.path()), GetParam().after);
}

// The starting tree, expected wherever a cut must undo everything. It stands above the table
// because globals of one file are built in order, and the table copies it.
const std::set<std::string> at_rest = {"a/", "a/page=old", "b/"};

const std::vector<FolderCutCase> folder_cut_cases = {
    {"file_moved_without_sync", [](const stdfs::path& f) { ASSERT_EQ(renamed(f / "a/page", f / "b/page"), 0); },
     at_rest},
    // Never in both folders, never in neither: the move waits for both.
    {"file_moved_and_only_its_new_folder_synced",
     [](const stdfs::path& f) {
       ASSERT_EQ(renamed(f / "a/page", f / "b/page"), 0);
       // The new folder alone is synced. If that were enough, the cut would leave "page" in "b"
       // while "a", never synced, still had it as well.
       sync_folder(f / "b");
     },
     at_rest},
    {"file_moved_and_only_its_old_folder_synced",
     [](const stdfs::path& f) {
       ASSERT_EQ(renamed(f / "a/page", f / "b/page"), 0);
       // The opposite half: if the old folder's sync counted alone, "page" would have left "a"
       // without having reached "b".
       sync_folder(f / "a");
     },
     at_rest},
    {"file_moved_and_both_folders_synced",
     [](const stdfs::path& f) {
       ASSERT_EQ(renamed(f / "a/page", f / "b/page"), 0);
       // The move becomes durable only with the second of these two syncs, when both folders have
       // been written.
       sync_folder(f / "b");
       sync_folder(f / "a");
     },
     {"a/", "b/", "b/page=old"}},
    {"folder_renamed_without_sync", [](const stdfs::path& f) { ASSERT_EQ(renamed(f / "a", f / "c"), 0); }, at_rest},
    {"folder_renamed_and_its_parent_synced",
     [](const stdfs::path& f) {
       ASSERT_EQ(renamed(f / "a", f / "c"), 0);
       // The name "a" is an entry of the parent, so the parent is the folder to sync; the page
       // inside moves along without a sync of its own.
       sync_folder(f);
     },
     {"b/", "c/", "c/page=old"}},
    // A file made durable in a renamed folder goes back with the folder.
    {"file_made_in_a_folder_renamed_without_sync",
     [](const stdfs::path& f) {
       ASSERT_EQ(renamed(f / "a", f / "c"), 0);
       make_file(f / "c/new", "made");
       // This keeps the entry "new" inside the folder, but not the folder's own new name. After
       // the cut it is called "a" again and holds both files.
       sync_folder(f / "c");
     },
     {"a/", "a/new=made", "a/page=old", "b/"}},
    // The file's move waited for its folders, synced under their new names.
    {"file_moved_out_of_a_folder_renamed_without_sync",
     [](const stdfs::path& f) {
       ASSERT_EQ(renamed(f / "a", f / "c"), 0);
       ASSERT_EQ(renamed(f / "c/page", f / "b/page"), 0);
       sync_folder(f / "b");
       // Both folders of the file's move are now synced, "c" being the former "a", so the page
       // stays in "b". The rename of the folder itself was never synced in the parent, so the
       // empty folder returns as "a".
       sync_folder(f / "c");
     },
     {"a/", "b/", "b/page=old"}},
    {"folder_renamed_back_and_forth_without_sync",
     [](const stdfs::path& f) {
       ASSERT_EQ(renamed(f / "a", f / "c"), 0);
       // Two renames of the same folder, a to c and then c to b/a, have to be undone together for
       // the page to be back at a/page.
       ASSERT_EQ(renamed(f / "c", f / "b/a"), 0);
     },
     at_rest},
    {"folders_made_without_sync", [](const stdfs::path& f) { fs::create_dirs(f / "d/e"); }, at_rest},
    {"folder_made_and_its_parent_synced",
     [](const stdfs::path& f) {
       fs::create_dirs(f / "d");
       sync_folder(f);
     },
     {"a/", "a/page=old", "b/", "d/"}},
    // What was durable inside a folder that was not is lost with it.
    {"file_made_in_a_new_folder_without_its_parent_synced",
     [](const stdfs::path& f) {
       fs::create_dirs(f / "d");
       make_file(f / "d/new", "made");
       // File and entry are durable inside "d", but "d" itself is not yet an entry the parent has
       // kept.
       sync_folder(f / "d");
     },
     at_rest},
    {"folder_removed_without_sync", [](const stdfs::path& f) { ASSERT_EQ(env().rmdir((f / "b").c_str()), 0); },
     at_rest},
    {"folder_removed_and_its_parent_synced",
     [](const stdfs::path& f) {
       // "b" is empty, as rmdir requires. Its entry is in the parent, which is therefore the
       // folder synced next.
       ASSERT_EQ(env().rmdir((f / "b").c_str()), 0);
       sync_folder(f);
     },
     {"a/", "a/page=old"}},
};

INSTANTIATE_TEST_SUITE_P(Folders, FaultEnvFolderCut, ::testing::ValuesIn(folder_cut_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// A cut ends the life of open descriptors for good. Restoring the power serves new calls and new
// descriptors, not those opened before.
TEST(FaultEnv, DescriptorsOpenAtTheCutStayRefusedAndTheDiskWorksAgainAfter) {
  TempDir folder;
  write_text(folder / "file", "old");
  FaultEnv disk;
  UseEnv in_use(disk);
  fs::OwnedFd before = fs::open_append(folder / "file");
  disk.cut_power();
  EXPECT_EQ(fs::write_all(before.get(), "x"), EIO);
  // Calls by path are refused during the cut as well; this function reports it by throwing, where
  // write_all answers with the error number.
  EXPECT_THROW(fs::write_file_atomic(folder / "other", "y"), Error);
  disk.restore_power();
  EXPECT_EQ(fs::write_all(before.get(), "x"), EIO);
  EXPECT_EQ(fs::sync_data(before.get()), EIO);
  fs::OwnedFd after = fs::open_append(folder / "file");
  EXPECT_EQ(fs::write_all(after.get(), " more"), 0);
  // Neither refused "x" has reached the file: it holds the old text and what the new descriptor
  // added.
  EXPECT_EQ(bytes_at(folder / "file"), "old more");
}

TEST(FaultEnv, ACutAfterNCallsFallsOnTheNextCallAndDropsWhatWasNotSynced) {
  TempDir folder;
  write_text(folder / "file", "old");
  FaultEnv disk;
  UseEnv in_use(disk);
  fs::OwnedFd fd = fs::open_append(folder / "file");
  // Two calls go through, here the write of " a" and its sync; the third one, the write of " b",
  // finds the power gone.
  disk.cut_power_after(2);
  EXPECT_EQ(fs::write_all(fd.get(), " a"), 0);
  EXPECT_EQ(fs::sync_data(fd.get()), 0);
  // The count being used up does not cut the power by itself; that happens when the next call
  // comes.
  EXPECT_FALSE(disk.power_is_cut());
  EXPECT_EQ(fs::write_all(fd.get(), " b"), EIO);
  EXPECT_TRUE(disk.power_is_cut());
  // " a" was synced before the cut and stays, while " b" was refused and never written.
  EXPECT_EQ(bytes_at(folder / "file"), "old a");
}

TEST(FaultEnv, AFullDiskTakesHalfAWriteThenRefusesAndStillLetsFilesShrink) {
  TempDir folder;
  write_text(folder / "file", "old");
  FaultEnv disk;
  UseEnv in_use(disk);
  fs::OwnedFd fd = fs::open_append(folder / "file");
  disk.fail({.under = folder.path(), .error_number = ENOSPC});
  // Of the 8 bytes the disk takes 4 and refuses the rest, so the caller gets ENOSPC although part
  // of its text is in the file: "old" plus "1234".
  EXPECT_EQ(fs::write_all(fd.get(), "12345678"), ENOSPC);
  EXPECT_EQ(bytes_at(folder / "file"), "old1234");
  // Back to the 3 bytes of "old". Shrinking needs no room, so code that undoes a half-made write
  // can still do so on a full disk.
  EXPECT_EQ(fs::truncate_to(fd.get(), 3), 0);
  EXPECT_EQ(fs::sync_data(fd.get()), ENOSPC);
  EXPECT_THROW(fs::create_new_file(folder / "other", "x"), Error);
  // The same trouble comes in two shapes: create_new_file throws an Error, while replace_file
  // hands back a failure that carries the error number.
  EXPECT_EQ(fs::replace_file(folder / "file", "new").value().error_number, ENOSPC);
  disk.clear_faults();
  // The descriptor opened before the trouble is still good, unlike after a power cut, and appends
  // at the file's new end.
  EXPECT_EQ(fs::write_all(fd.get(), "!"), 0);
  EXPECT_EQ(bytes_at(folder / "file"), "old!");
}

TEST(FaultEnv, FaultsNameTheirFilesOperationsAndCalls) {
  TempDir folder;
  stdfs::create_directories(folder / "a");
  stdfs::create_directories(folder / "ab");
  write_text(folder / "a" / "file", "old");
  FaultEnv disk;
  UseEnv in_use(disk);
  // A folder locked as an immutable one is: files there still take writes.
  disk.fail(
      {.under = folder / "a", .ops = FaultEnv::creates | FaultEnv::renames | FaultEnv::unlinks, .error_number = EROFS});
  // Opening a file that is already there creates nothing, and writes and syncs are not among the
  // operations named, so all three go through.
  fs::OwnedFd fd = fs::open_append(folder / "a" / "file");
  EXPECT_EQ(fs::write_all(fd.get(), " more"), 0);
  EXPECT_EQ(fs::sync_data(fd.get()), 0);
  // Replacing a file takes a new file and a rename in the folder, which the fault does refuse. The
  // target keeps its text, including what was just appended.
  const auto refused = fs::replace_file(folder / "a" / "file", "new");
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->error_number, EROFS);
  EXPECT_EQ(bytes_at(folder / "a" / "file"), "old more");
  // "ab" is not under "a"; a rename is refused by either of its names.
  EXPECT_NO_THROW(fs::write_file_atomic(folder / "ab" / "file", "fine"));
  // The source lies in "ab", which no fault covers, so the refusal can only come from the target's
  // name.
  EXPECT_EQ(env().rename((folder / "ab" / "file").c_str(), (folder / "a" / "moved").c_str()), -1);
  EXPECT_EQ(errno, EROFS);
  disk.clear_faults();

  // The second and third syncs fail, the others go through.
  disk.fail({.under = {}, .ops = FaultEnv::syncs, .error_number = EIO, .pass_first = 1, .times = 2});
  // One sync passes, two fail, and then the fault is used up: 0, EIO, EIO, 0. With an empty
  // `under` it also reaches this file in "a".
  std::vector<int> answers;
  for (int i = 0; i < 4; ++i) answers.push_back(fs::sync_data(fd.get()));
  EXPECT_EQ(answers, (std::vector<int>{0, EIO, EIO, 0}));
}

}  // namespace
}  // namespace zenip::testing
