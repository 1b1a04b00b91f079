// The inotify watcher on real folders: a folder that two watches reach stays followed
// for each of them, and a folder that appears hands in what it already holds. Each
// check writes, then hands in what the system queued (catch_up), then reads what the
// callback was given.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "server/file_watcher/inotify_watcher.hpp"
#include "support/scoped.hpp"

namespace zenip::server::file_watcher {
namespace {

namespace stdfs = std::filesystem;

class InotifyWatch : public ::testing::Test {
 protected:
  void SetUp() override {
    stdfs::create_directories(book() / "docs");
    watcher_ = std::make_unique<InotifyWatcher>([this](const FileChange& change) {
      std::lock_guard guard(lock_);
      if (!change.overflow && !change.lost) told_.push_back(change.path);
    });
  }
  stdfs::path book() const { return dir_.path() / "book"; }

  // Whether the watcher told of `path` since the last look.
  bool told(const stdfs::path& path) {
    watcher_->catch_up();
    std::lock_guard guard(lock_);
    return std::find(told_.begin(), told_.end(), path) != told_.end();
  }
  void write(const stdfs::path& path) {
    zenip::testing::write_text(path, "# Page\n");
  }

  zenip::testing::TempDir dir_;
  std::unique_ptr<InotifyWatcher> watcher_;
  std::mutex lock_;
  std::vector<stdfs::path> told_;
};

// The book's tree is watched, and a folder of it also alone (a document's own folder):
// whichever comes first, and after the lone watch is taken away again, the folders
// made there later are watched with the tree, and what is written in them is told.
TEST_F(InotifyWatch, AFolderWatchedAloneTooStaysInTheTreesWatch) {
  struct Case {
    std::string name;
    bool lone_first;
    bool lone_taken_away;
  };
  const std::vector<Case> cases = {
      {"the tree first", false, false},
      {"the lone folder first", true, false},
      {"the lone folder taken away again", false, true},
  };
  int made = 0;
  for (const auto& one : cases) {
    SCOPED_TRACE(one.name);
    const stdfs::path lone = book() / "docs" / ("lone" + std::to_string(++made));
    stdfs::create_directories(lone);
    if (one.lone_first) watcher_->watch(lone, false);
    ASSERT_TRUE(watcher_->watch(book(), true));
    if (!one.lone_first) watcher_->watch(lone, false);
    if (one.lone_taken_away) watcher_->unwatch(lone);

    write(lone / "page.md");
    EXPECT_TRUE(told(lone / "page.md"));
    stdfs::create_directory(lone / "later");
    EXPECT_TRUE(told(lone / "later"));
    write(lone / "later" / "page.md");
    EXPECT_TRUE(told(lone / "later" / "page.md")) << "a folder made in the lone folder is not watched";
    watcher_->unwatch(book());
    if (!one.lone_taken_away) watcher_->unwatch(lone);
  }
}

// A folder moved into the watched tree whole: it, its folders and its files are told,
// and what is written in its folders afterwards too.
TEST_F(InotifyWatch, AFolderThatAppearsHandsInWhatItHolds) {
  ASSERT_TRUE(watcher_->watch(book(), true));
  const stdfs::path outside = dir_.path() / "outside" / "plan";
  write(outside / "step.md");
  write(outside / "deeper" / "inner.md");
  write(outside / ".hidden" / "kept.md");
  stdfs::rename(outside, book() / "plan");
  EXPECT_TRUE(told(book() / "plan"));
  EXPECT_TRUE(told(book() / "plan" / "step.md"));
  EXPECT_TRUE(told(book() / "plan" / "deeper"));
  EXPECT_TRUE(told(book() / "plan" / "deeper" / "inner.md"));
  EXPECT_FALSE(told(book() / "plan" / ".hidden" / "kept.md"));
  write(book() / "plan" / "deeper" / "later.md");
  EXPECT_TRUE(told(book() / "plan" / "deeper" / "later.md"));
}

}  // namespace
}  // namespace zenip::server::file_watcher
