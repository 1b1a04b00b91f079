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

void write_through(int fd, const std::string& bytes) { ASSERT_EQ(fs::write_all(fd, bytes), 0); }

void sync_folder(const stdfs::path& folder) {
  fs::OwnedFd fd(env().open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0));
  ASSERT_TRUE(fd);
  ASSERT_EQ(env().fsync(fd.get()), 0);
}

struct CutCase {
  const char* name;
  // Run with the folder (holding "file" with "old" in it, at rest) and the Env in use.
  std::function<void(const stdfs::path& folder)> before_cut;
  std::optional<std::string> file_after;                  // what "file" holds after the cut; none: gone
  std::optional<std::string> other_after = std::nullopt;  // and "other"
};

class FaultEnvCut : public ::testing::TestWithParam<CutCase> {};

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
    EXPECT_TRUE(entry.path().filename() == "file" || entry.path().filename() == "other") << entry.path();
  }
}

const std::vector<CutCase> cut_cases = {
    {"appended_then_synced",
     [](const stdfs::path& folder) {
       fs::OwnedFd fd = fs::open_append(folder / "file");
       write_through(fd.get(), " synced");
       ASSERT_EQ(fs::sync_data(fd.get()), 0);
       write_through(fd.get(), " lost");
     },
     "old synced"},
    {"cut_back_without_sync",
     [](const stdfs::path& folder) {
       fs::OwnedFd fd = fs::open_append(folder / "file");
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
       ASSERT_EQ(env().fsync(fd.get()), 0);
     },
     "old", std::nullopt},
    {"created_and_folder_synced",
     [](const stdfs::path& folder) {
       fs::OwnedFd fd(env().open((folder / "other").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
       write_through(fd.get(), "made");
       ASSERT_EQ(env().fsync(fd.get()), 0);
       sync_folder(folder);
     },
     "old", "made"},
    {"created_and_folder_synced_before_the_data",
     [](const stdfs::path& folder) {
       fs::OwnedFd fd(env().open((folder / "other").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
       sync_folder(folder);
       write_through(fd.get(), "made");
     },
     "old", ""},
    // What create_new_file answers true for is there after a cut, its name too.
    {"created_new", [](const stdfs::path& folder) { ASSERT_TRUE(fs::create_new_file(folder / "other", "made")); },
     "old", "made"},
    {"renamed_without_folder_sync",
     [](const stdfs::path& folder) {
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
       fs::remove_file(folder / "file");
       sync_folder(folder);
     },
     std::nullopt},
};

INSTANTIATE_TEST_SUITE_P(Writes, FaultEnvCut, ::testing::ValuesIn(cut_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FaultEnv, DescriptorsOpenAtTheCutStayRefusedAndTheDiskWorksAgainAfter) {
  TempDir folder;
  write_text(folder / "file", "old");
  FaultEnv disk;
  UseEnv in_use(disk);
  fs::OwnedFd before = fs::open_append(folder / "file");
  disk.cut_power();
  EXPECT_EQ(fs::write_all(before.get(), "x"), EIO);
  EXPECT_THROW(fs::write_file_atomic(folder / "other", "y"), Error);
  disk.restore_power();
  EXPECT_EQ(fs::write_all(before.get(), "x"), EIO);
  EXPECT_EQ(fs::sync_data(before.get()), EIO);
  fs::OwnedFd after = fs::open_append(folder / "file");
  EXPECT_EQ(fs::write_all(after.get(), " more"), 0);
  EXPECT_EQ(bytes_at(folder / "file"), "old more");
}

TEST(FaultEnv, ACutAfterNCallsFallsOnTheNextCallAndDropsWhatWasNotSynced) {
  TempDir folder;
  write_text(folder / "file", "old");
  FaultEnv disk;
  UseEnv in_use(disk);
  fs::OwnedFd fd = fs::open_append(folder / "file");
  disk.cut_power_after(2);
  EXPECT_EQ(fs::write_all(fd.get(), " a"), 0);
  EXPECT_EQ(fs::sync_data(fd.get()), 0);
  EXPECT_FALSE(disk.power_is_cut());
  EXPECT_EQ(fs::write_all(fd.get(), " b"), EIO);
  EXPECT_TRUE(disk.power_is_cut());
  EXPECT_EQ(bytes_at(folder / "file"), "old a");
}

TEST(FaultEnv, AFullDiskTakesHalfAWriteThenRefusesAndStillLetsFilesShrink) {
  TempDir folder;
  write_text(folder / "file", "old");
  FaultEnv disk;
  UseEnv in_use(disk);
  fs::OwnedFd fd = fs::open_append(folder / "file");
  disk.fail({.under = folder.path(), .error_number = ENOSPC});
  EXPECT_EQ(fs::write_all(fd.get(), "12345678"), ENOSPC);
  EXPECT_EQ(bytes_at(folder / "file"), "old1234");
  EXPECT_EQ(fs::truncate_to(fd.get(), 3), 0);
  EXPECT_EQ(fs::sync_data(fd.get()), ENOSPC);
  EXPECT_THROW(fs::create_new_file(folder / "other", "x"), Error);
  EXPECT_EQ(fs::replace_file(folder / "file", "new").value().error_number, ENOSPC);
  disk.clear_faults();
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
  fs::OwnedFd fd = fs::open_append(folder / "a" / "file");
  EXPECT_EQ(fs::write_all(fd.get(), " more"), 0);
  EXPECT_EQ(fs::sync_data(fd.get()), 0);
  const auto refused = fs::replace_file(folder / "a" / "file", "new");
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->error_number, EROFS);
  EXPECT_EQ(bytes_at(folder / "a" / "file"), "old more");
  // "ab" is not under "a"; a rename is refused by either of its names.
  EXPECT_NO_THROW(fs::write_file_atomic(folder / "ab" / "file", "fine"));
  EXPECT_EQ(env().rename((folder / "ab" / "file").c_str(), (folder / "a" / "moved").c_str()), -1);
  EXPECT_EQ(errno, EROFS);
  disk.clear_faults();

  // The second and third syncs fail, the others go through.
  disk.fail({.under = {}, .ops = FaultEnv::syncs, .error_number = EIO, .pass_first = 1, .times = 2});
  std::vector<int> answers;
  for (int i = 0; i < 4; ++i) answers.push_back(fs::sync_data(fd.get()));
  EXPECT_EQ(answers, (std::vector<int>{0, EIO, EIO, 0}));
}

}  // namespace
}  // namespace zenip::testing
