#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "core/error.hpp"
#include "core/fs.hpp"

namespace zenip::fs {
namespace {

class FsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/zenip-fs-XXXXXX";
    root_ = ::mkdtemp(pattern);
  }
  void TearDown() override { std::filesystem::remove_all(root_); }
  std::filesystem::path root_;
};

TEST_F(FsTest, AtomicWriteReplacesWholeFileAndLeavesNoTemporary) {
  auto path = root_ / "state.json";
  write_file_atomic(path, "old");
  write_file_atomic(path, "new text", 0600);
  EXPECT_EQ(read_file(path), "new text");
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root_), {}), 1);
}

TEST_F(FsTest, FailuresNameTheOperationAndThePath) {
  auto missing = root_ / "missing";
  struct Case {
    std::function<void()> op;
    std::string message;
  };
  const Case cases[] = {
      {[&] { read_file(missing); }, "reading " + missing.string() + ": No such file or directory"},
      {[&] { write_file_atomic(missing / "x", "a"); },
       "writing " + (missing / "x").string() + ": No such file or directory"},
      {[&] { change_dir(missing); }, "changing into " + missing.string() + ": No such file or directory"},
  };
  for (const auto& c : cases) {
    try {
      c.op();
      ADD_FAILURE() << "no failure for " << c.message;
    } catch (const Error& e) {
      EXPECT_EQ(e.message(), c.message);
      EXPECT_EQ(e.chain().size(), 2u);
    }
  }
}

TEST_F(FsTest, MissingFileIsNothingWhenAllowed) {
  EXPECT_FALSE(read_file_if_exists(root_ / "none"));
  remove_file(root_ / "none");  // no failure
  create_dirs(root_ / "a" / "b");
  EXPECT_TRUE(std::filesystem::is_directory(root_ / "a" / "b"));
}

}  // namespace
}  // namespace zenip::fs
