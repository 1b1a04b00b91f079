// The watcher's reading of the mount table: which folders a mount or unmount touched
// between two looks, with the kernel's escapes in mount points undone.
#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>
#include <vector>

#include "server/file_watcher/mount_table.hpp"
#include "support/text_mutator.hpp"

namespace zenip::server::file_watcher {
namespace {

namespace stdfs = std::filesystem;

constexpr std::string_view table_text =
    "26 32 0:24 / /proc rw,relatime - proc proc rw\n"
    "32 1 0:31 / / rw,relatime - overlay overlay rw\n"
    "41 32 0:40 / /tmp/my\\040disk rw - tmpfs tmpfs rw\n"
    "42 32 0:41 / /tmp/tab\\011and\\134slash rw - tmpfs tmpfs rw\n"
    "not a line\n"
    "43 32 0:42 / relative rw - tmpfs tmpfs rw\n"
    "44\n"
    "45 32 0:43 / /srv/./data/ rw - tmpfs tmpfs rw";

TEST(MountTable, ReadsEachMountsNumberAndFolderWithEscapesUndone) {
  const auto table = parse_mount_table(table_text);
  const MountTable expected{{26, "/proc"},
                            {32, "/"},
                            {41, "/tmp/my disk"},
                            {42, "/tmp/tab\tand\\slash"},
                            {45, "/srv/data"}};
  EXPECT_EQ(table, expected);
}

TEST(MountTable, NamesTheFoldersMountedOrUnmountedOnceEach) {
  const MountTable before{{1, "/"}, {2, "/proc"}, {3, "/work/a"}, {4, "/work/b"}};
  struct Case {
    const char* what;
    MountTable after;
    std::vector<stdfs::path> changed;
  };
  const std::vector<Case> cases{
      {"nothing changed", before, {}},
      {"a mount added", {{1, "/"}, {2, "/proc"}, {3, "/work/a"}, {4, "/work/b"}, {9, "/work/c"}}, {"/work/c"}},
      {"an unmount", {{1, "/"}, {2, "/proc"}, {4, "/work/b"}}, {"/work/a"}},
      // Unmounted and mounted again between two looks: the same folder, a new mount.
      {"mounted again", {{1, "/"}, {2, "/proc"}, {7, "/work/a"}, {4, "/work/b"}}, {"/work/a"}},
      {"a second mount over a folder", {{1, "/"}, {2, "/proc"}, {3, "/work/a"}, {8, "/work/a"}, {4, "/work/b"}},
       {"/work/a"}},
      {"all gone", {}, {"/", "/proc", "/work/a", "/work/b"}},
  };
  for (const auto& c : cases) EXPECT_EQ(changed_mount_points(before, c.after), c.changed) << c.what;
}

// The table is read from /proc, so it lists the mount of /proc itself. The root need not
// be listed: in a chroot it is a folder of another file system, not a mount point.
TEST(MountTable, TheProcesssOwnTableHoldsProc) {
  const auto table = read_mount_table();
  ASSERT_TRUE(table.has_value());
  EXPECT_TRUE(std::any_of(table->begin(), table->end(), [](const MountEntry& entry) { return entry.point == "/proc"; }));
  for (const auto& entry : *table) EXPECT_TRUE(entry.point.is_absolute()) << entry.point;
}

// Mount points are names anyone may give a folder: no text read as a table fails, and
// every point read is an absolute path.
TEST(MountTable, AnyTextReadsWithoutFailing) {
  std::mt19937 random(7);
  const std::vector<std::string> pieces{" ", "\n", "\\", "\\040", "\\7", "/", "-", "99999999999999999999999", "0:1"};
  const std::string seed(table_text);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  while (std::chrono::steady_clock::now() < deadline) {
    const auto text = testing::mutate_text(seed, random, pieces, 6);
    for (const auto& entry : parse_mount_table(text)) ASSERT_TRUE(entry.point.is_absolute()) << text;
  }
}

}  // namespace
}  // namespace zenip::server::file_watcher
