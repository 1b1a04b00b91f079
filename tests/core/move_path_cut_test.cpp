// A move that returned is on the disk: a power cut right after it, on a disk that loses
// every folder entry not yet synced, leaves the file or folder at its new place, with
// the folders the move made for it.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "core/env.hpp"
#include "core/move_path.hpp"
#include "support/fault_env.hpp"
#include "support/scoped.hpp"

namespace zenip::fs {
namespace {

namespace stdfs = std::filesystem;

// Every entry below `folder`: "a/" for a folder, "a/page.md" for a file.
std::set<std::string> tree_of(const stdfs::path& folder) {
  std::set<std::string> entries;
  for (const auto& entry : stdfs::recursive_directory_iterator(folder)) {
    entries.insert(entry.path().lexically_relative(folder).string() + (entry.is_directory() ? "/" : ""));
  }
  return entries;
}

struct CutMove {
  const char* name;
  const char* from;
  const char* to;
  std::set<std::string> after;
};

class MovePathCut : public ::testing::TestWithParam<CutMove> {};

TEST_P(MovePathCut, AMoveThatReturnedIsThereAfterAPowerCut) {
  testing::TempDir dir;
  // At rest before the move: "a/page.md", an empty "b".
  testing::write_text(dir / "a" / "page.md", "# Page\n");
  stdfs::create_directories(dir / "b");
  testing::FaultEnv disk;
  UseEnv in_use(disk);
  move_path(dir / GetParam().from, dir / GetParam().to);
  disk.cut_power();
  disk.restore_power();
  EXPECT_EQ(tree_of(dir.path()), GetParam().after);
}

const std::vector<CutMove> cut_moves = {
    {"file_renamed_in_its_folder", "a/page.md", "a/other.md", {"a/", "a/other.md", "b/"}},
    {"file_into_another_folder", "a/page.md", "b/page.md", {"a/", "b/", "b/page.md"}},
    {"file_into_folders_the_move_makes", "a/page.md", "b/c/d/page.md", {"a/", "b/", "b/c/", "b/c/d/", "b/c/d/page.md"}},
    {"folder_renamed", "a", "c", {"b/", "c/", "c/page.md"}},
    {"folder_into_another_folder", "a", "b/a", {"b/", "b/a/", "b/a/page.md"}},
    {"folder_into_a_folder_the_move_makes", "a", "c/a", {"b/", "c/", "c/a/", "c/a/page.md"}},
};

INSTANTIATE_TEST_SUITE_P(Moves, MovePathCut, ::testing::ValuesIn(cut_moves),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zenip::fs
