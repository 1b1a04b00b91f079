// What the review watcher watches and which changed paths count: git folders (not
// their object store and logs), worktree files git does not ignore; and that its
// threads go with it.
#include <gtest/gtest.h>

#include <filesystem>

#include "git/choice.hpp"
#include "git/queries.hpp"
#include "review/review_fixture.hpp"
#include "server/review_feature/review_watcher.hpp"
#include "server/state/state_driver.hpp"

namespace zenip::testing {
namespace {

TEST(ReviewWatcher, WatchesEachRepositoryOnceWithItsRefs) {
  ReviewRepo repo;
  git::GitChoiceCache choices;
  const auto git = choices.current();
  auto folders = git::repository_folders(*git, repo.repo);
  auto desired = server::desired_review_watches({folders, folders});
  std::map<std::filesystem::path, bool> expected{
      {folders.top, true}, {folders.git_dir, false}, {folders.common_dir / "refs", true}};
  EXPECT_EQ(desired, expected);
}

TEST(ReviewWatcher, OnlyChangesThatCanMoveAReviewCount) {
  ReviewRepo repo;
  git::GitChoiceCache choices;
  const auto git = choices.current();
  auto folders = git::repository_folders(*git, repo.repo);
  struct Case {
    std::filesystem::path path;
    bool counts;
  };
  const std::vector<Case> cases = {
      {folders.common_dir / "objects" / "ab" / "cdef", false},
      {folders.common_dir / "logs" / "HEAD", false},
      {repo.repo / "debug.log", false},  // ignored
      {repo.dir / "elsewhere.txt", false},
      {folders.common_dir / "refs" / "heads" / "feature" / "x", true},
      {folders.git_dir / "HEAD", true},
      {repo.repo / "src" / "app.txt", true},
  };
  for (const auto& c : cases) {
    auto changed = server::changed_repositories(*git, {folders}, {c.path});
    EXPECT_EQ(changed.size(), c.counts ? 1u : 0u) << c.path;
  }
  EXPECT_EQ(server::changed_repositories(*git, {folders}, {repo.repo / "debug.log", repo.repo / "notes.md"}).size(),
            1u);
}

// The threads of this process, as the system lists them.
std::size_t thread_count() {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task")) ++count;
  return count;
}

// A server that stops takes its review watcher's threads with it: left running, they
// went on reading the state and the disk in use, a test's disk gone with the test.
TEST(ReviewWatcher, ItsThreadsEndWithIt) {
  server::testing::StateDriver driver;
  const std::size_t before = thread_count();
  auto watcher = server::start_review_watcher(driver.state);
  EXPECT_GT(thread_count(), before);
  watcher.reset();
  EXPECT_EQ(thread_count(), before);
}

}  // namespace
}  // namespace zenip::testing
