// Which browser draws: an explicit one unchecked, the application folders before PATH,
// on PATH the name order before the folder order, and only files count.
#include <gtest/gtest.h>

#include "browser/find_browser.hpp"
#include "support/scoped.hpp"

namespace zenip::browser {
namespace {

using testing::ScopedEnv;
using testing::TempDir;
using testing::write_program;

TEST(FindBrowser, AnExplicitPathIsTakenUnchecked) {
  EXPECT_EQ(find_browser(std::filesystem::path("/nowhere/browser")), std::filesystem::path("/nowhere/browser"));
}

TEST(FindBrowser, OnPathTheNameOrderWinsAndOnlyFilesCount) {
  TempDir dir;
  std::filesystem::create_directories(dir / "a" / "google-chrome");  // a folder does not count
  write_program(dir / "a" / "chromium", "#!/bin/sh\n");
  write_program(dir / "b" / "google-chrome-stable", "#!/bin/sh\n");
  write_program(dir / "c" / "brave-browser", "#!/bin/sh\n");
  ScopedEnv home("HOME", (dir / "home").string());
  struct Case {
    std::string path;
    std::optional<std::filesystem::path> found;
  };
  const std::vector<Case> cases = {
      {(dir / "a").string() + ":" + (dir / "b").string(), dir / "b" / "google-chrome-stable"},
      {(dir / "c").string() + ":" + (dir / "a").string(), dir / "a" / "chromium"},
      {(dir / "c").string(), dir / "c" / "brave-browser"},
      {(dir / "home").string(), std::nullopt},
  };
  for (const auto& c : cases) {
    ScopedEnv path("PATH", c.path);
    EXPECT_EQ(find_browser(std::nullopt), c.found) << c.path;
  }
  ScopedEnv no_path("PATH", nullptr);
  EXPECT_EQ(find_browser(std::nullopt), std::nullopt);
}

// The other platform's application bundles are no browser here, under HOME or not:
// the one on PATH is found, and without one nothing.
TEST(FindBrowser, ApplicationBundlesAreNotLookedFor) {
  TempDir dir;
  write_program(dir / "Applications" / "Chromium.app" / "Contents" / "MacOS" / "Chromium", "#!/bin/sh\n");
  write_program(dir / "bin" / "chromium", "#!/bin/sh\n");
  ScopedEnv home("HOME", dir.path().string());
  {
    ScopedEnv path("PATH", (dir / "bin").string());
    EXPECT_EQ(find_browser(std::nullopt), dir / "bin" / "chromium");
  }
  ScopedEnv path("PATH", (dir / "none").string());
  EXPECT_EQ(find_browser(std::nullopt), std::nullopt);
}

TEST(ExistingFile, FilesOnlyLinksFollowed) {
  TempDir dir;
  write_program(dir / "tool", "#!/bin/sh\n");
  std::filesystem::create_symlink(dir / "tool", dir / "link");
  std::filesystem::create_symlink(dir / "gone", dir / "dangling");
  EXPECT_EQ(existing_file(dir / "tool"), dir / "tool");
  EXPECT_EQ(existing_file(dir / "link"), dir / "link");
  EXPECT_EQ(existing_file(dir / "dangling"), std::nullopt);
  EXPECT_EQ(existing_file(dir.path()), std::nullopt);
  EXPECT_EQ(existing_file(dir / "missing"), std::nullopt);
}

}  // namespace
}  // namespace zenip::browser
