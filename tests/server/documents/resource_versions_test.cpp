// A resource's version stays the hash of the bytes handed out: remembered only for a
// file settled for some seconds, and hashed again after any write, also one that keeps
// the size and puts the modification time back.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "book/resources.hpp"
#include "core/error.hpp"
#include "server/documents/resource_versions.hpp"
#include "support/scoped.hpp"

namespace zenip::server::testing {
namespace {

using namespace std::chrono_literals;
using zenip::testing::TempDir;
using zenip::testing::write_text;

std::string failure_of(const std::filesystem::path& file, std::size_t limit) {
  VersionTable versions;
  try {
    read_versioned_text(versions, file, limit);
  } catch (const Error& error) {
    return error.what();
  }
  return "(no failure)";
}

// Rewrites the file in place (same inode) and sets its modification time back.
void rewrite_keeping_times(const std::filesystem::path& file, const std::string& text) {
  struct stat before {};
  ASSERT_EQ(::stat(file.c_str(), &before), 0);
  write_text(file, text);
  const timespec times[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
}

TEST(ResourceVersions, AVersionIsTheHashOfTheBytesHandedOut) {
  TempDir dir;
  const auto file = dir.path() / "run.log";
  write_text(file, "first line\n");
  const auto later = std::chrono::system_clock::now() + 60s;
  struct Step {
    const char* name;
    std::string text;
    std::chrono::system_clock::time_point now;
  };
  const Step steps[] = {
      {"fresh file, hashed", "first line\n", std::chrono::system_clock::now()},
      {"settled file, remembered", "first line\n", later},
      {"read again while remembered", "first line\n", later},
      {"same size, same mtime, new bytes", "FIRST LINE\n", later},
      {"the old bytes back", "first line\n", later},
  };
  VersionTable versions;
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    if (zenip::testing::read_text(file) != step.text) rewrite_keeping_times(file, step.text);
    const auto read = read_versioned_text(versions, file, 1024, step.now);
    EXPECT_EQ(read.text, step.text);
    EXPECT_EQ(read.version, book::text_version(step.text));
  }
}

TEST(ResourceVersions, Refusals) {
  TempDir dir;
  write_text(dir.path() / "big.txt", std::string(65, 'x'));
  write_text(dir.path() / "latin1.txt", "caf\xe9\n");
  EXPECT_EQ(failure_of(dir.path() / "big.txt", 64), (dir.path() / "big.txt").string() + " is larger than zenip shows");
  VersionTable versions;
  EXPECT_EQ(read_versioned_text(versions, dir.path() / "big.txt", 65).text.size(), 65u);
  EXPECT_EQ(failure_of(dir.path() / "latin1.txt", 64), (dir.path() / "latin1.txt").string() + " is no UTF-8 text");
  EXPECT_EQ(failure_of(dir.path() / "gone.txt", 64),
            "reading " + (dir.path() / "gone.txt").string() + ": No such file or directory");
}

}  // namespace
}  // namespace zenip::server::testing
