// Opening a review on a real repository: branch and base resolved with their
// fallbacks, commits and files, what is not committed (untracked files read safely),
// the changes since the last reading and a rewritten branch, and the cache that
// answers an unchanged page without starting git.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>

#include "core/process.hpp"
#include "core/record.hpp"
#include "git/choice.hpp"
#include "git/repository_cache.hpp"
#include "review/open_review.hpp"
#include "review/review_fixture.hpp"

namespace zenip::testing {
namespace {

class OpenReview : public ::testing::Test {
 protected:
  ReviewRepo repo;
  review::ReviewCache cache;
  const std::shared_ptr<git::RepositoryCache> repositories = std::make_shared<git::RepositoryCache>();
  // Built from repositories, so it must be declared after it: members are initialised in the order
  // of declaration.
  git::GitChoiceCache choices{repositories};  // the test's own, as a server keeps one

  review::ReviewPageProperties page() {
    review::ReviewPageProperties properties;
    properties.file = repo.repo / "review.md";  // Repo absent: the page's folder
    return properties;
  }
  // What the watcher does after a change: the entries whose signature moved are
  // cleared and named.
  std::vector<review::ReviewKey> recheck() {
    return cache.refresh_review_entries(repo.repo, review::state_signatures_by(choices.current()));
  }
  // Forgets the git choice before opening, so each call works from a newly made one. The key names
  // the cache entry within document d1, and a test that opens pages with unrelated properties can
  // give each its own.
  model::ReviewScope open(const review::ReviewPageProperties& properties, std::string key = "r") {
    choices.forget();
    return *review::open_review(cache, *choices.current(), {"d1", key}, properties);
  }
};

TEST_F(OpenReview, BranchAgainstOriginMainWithCommitsFilesAndWorktree) {
  auto scope = open(page());
  // The page names neither branch nor base, so the branch is reported as HEAD and the base is the
  // first fallback, origin/main.
  EXPECT_EQ(scope.branch.name, "HEAD");
  EXPECT_EQ(scope.branch.sha, repo.head());
  EXPECT_EQ(scope.base.name, "origin/main");
  EXPECT_EQ(scope.merge_base, repo.rev("main"));
  ASSERT_EQ(scope.commits.size(), 1u);
  EXPECT_EQ(scope.commits[0].subject, "feature work");
  ASSERT_EQ(scope.files.size(), 2u);
  EXPECT_EQ(scope.kind, "other");
  ASSERT_TRUE(scope.uncommitted.has_value());  // the worktree holds the reviewed commit
  EXPECT_TRUE(scope.uncommitted->empty());
  EXPECT_FALSE(scope.since);
  EXPECT_FALSE(scope.pull);
  // The written record leaves out optional fields that are unset, here since and pull, but keeps
  // uncommitted, which is set to an empty list. Comparing vectors also fixes the order of the
  // keys.
  auto written = record::to_value(scope).as_object();
  std::vector<std::string> keys;
  for (const auto& member : written) keys.emplace_back(member.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"root", "kind", "branch", "base", "merge_base", "commits", "files",
                                            "uncommitted"}));
}

TEST_F(OpenReview, BaseFallsBackToMainAndOptionLikeRevisionsAreRefused) {
  // With the remote-tracking ref gone, the next fallback is the local main.
  sh(repo.repo, "git update-ref -d refs/remotes/origin/main");
  EXPECT_EQ(open(page()).base.name, "main");
  auto properties = page();
  // Git would read a revision that begins with a dash as an option, so it has to be refused by
  // name instead of being looked up.
  properties.branch = "--all";
  EXPECT_EQ(message_of([&] { open(properties, "dash"); }), "--all is no commit");
  properties = page();
  properties.repo = repo.repo / "src" / "app.txt";
  EXPECT_EQ(message_of([&] { open(properties, "file"); }), "Repo " + (repo.repo / "src/app.txt").string() +
                                                               " is no folder");
}

TEST_F(OpenReview, AnUnchangedPageIsAnsweredWithoutStartingGit) {
  auto first = open(page());
  auto before = process::started_children();
  // Calls open_review directly because open() would forget the git choice first. The count of
  // started children was taken after the first opening, so an equal count means this answer needed
  // no process.
  auto again = review::open_review(cache, *choices.current(), {"d1", "r"}, page());
  EXPECT_EQ(process::started_children(), before);
  EXPECT_EQ(*again, first);
  auto other = page();
  other.conversation = "c9";  // other properties: computed again
  open(other);
  EXPECT_GT(process::started_children(), before);
}

TEST_F(OpenReview, SinceTheLastReadingAndAfterAForcePush) {
  auto properties = page();
  // An abbreviated id of seven characters is accepted as the last reading. It names the branch
  // commit itself, so there is nothing since.
  properties.reviewed = repo.head().substr(0, 7);
  EXPECT_FALSE(open(properties).since);  // read at the branch commit
  write_text(repo.repo / "notes.md", "# Notes\n\nmore\n");
  repo.commit(3, "more notes");
  // The first recheck stores the new signature as it clears the entry, which is why the second one
  // finds nothing to name.
  EXPECT_EQ(recheck(), (std::vector<review::ReviewKey>{{"d1", "r"}}));
  EXPECT_TRUE(recheck().empty());  // nothing changed since
  auto scope = open(properties);
  ASSERT_TRUE(scope.since);
  EXPECT_FALSE(scope.since->rewritten);
  ASSERT_EQ(scope.since->commits.size(), 1u);
  EXPECT_EQ(scope.since->commits[0].subject, "more notes");
  // Two steps back remove "more notes" and also the feature commit that was last read. The new
  // commit therefore does not descend from the reading: no list of commits leads from one to the
  // other, but their files can still be compared.
  sh(repo.repo, "git reset -q --hard HEAD~2");
  write_text(repo.repo / "other.txt", "x\n");
  repo.commit(4, "rewritten");
  recheck();
  scope = open(properties);
  ASSERT_TRUE(scope.since);
  EXPECT_TRUE(scope.since->rewritten);
  EXPECT_TRUE(scope.since->commits.empty());
  EXPECT_FALSE(scope.since->files.empty());
}

TEST_F(OpenReview, UntrackedFilesAreReadSafely) {
  // Opening a pipe for reading normally blocks until a writer comes, and /dev/zero never ends, so
  // a plain read of either would hang the test.
  ASSERT_EQ(::mkfifo((repo.repo / "pipe").c_str(), 0600), 0);
  std::filesystem::create_symlink("/dev/zero", repo.repo / "zero");
  write_text(repo.repo / "big.txt", std::string(600000, 'a'));
  std::string nul_early(9000, 'a');
  // Index 7999 is the last of the first 8000 bytes, and a NUL there makes the file binary. In
  // late.txt the NUL stands at index 8000, just past them, so that file stays text and its 9000
  // bytes without a newline count as one added line.
  nul_early[7999] = '\0';
  write_text(repo.repo / "early.bin", nul_early);
  std::string nul_late(9000, 'a');
  nul_late[8000] = '\0';
  write_text(repo.repo / "late.txt", nul_late);
  write_text(repo.repo / "debug.log", "ignored\n");
  auto scope = open(page());
  ASSERT_TRUE(scope.uncommitted);
  std::map<std::string, model::DiffFile> files;
  for (const auto& file : *scope.uncommitted) files[file.path] = file;
  EXPECT_FALSE(files.contains("debug.log"));
  EXPECT_TRUE(files.at("big.txt").large);
  EXPECT_TRUE(files.at("early.bin").binary);
  EXPECT_FALSE(files.at("late.txt").binary);
  EXPECT_EQ(files.at("late.txt").add, 1u);
  // Special files may be left out or listed as binary; both are accepted, as long as they are not
  // shown as text.
  for (const char* special : {"pipe", "zero"}) {
    if (files.contains(special)) {
      EXPECT_TRUE(files.at(special).binary) << special;
    }
  }
}

TEST(UntrackedReviewFile, ReadsAtMostTheLimit) {
  TempDir dir;
  write_text(dir / "a.txt", "one\ntwo\n");
  auto file = review::untracked_review_file(dir.path(), "a.txt");
  ASSERT_TRUE(file);
  EXPECT_EQ(file->status, "A");
  EXPECT_EQ(file->add, 2u);
  // A file that is not there gives an empty result, not an exception; one may vanish between being
  // listed and being read.
  EXPECT_FALSE(review::untracked_review_file(dir.path(), "missing.txt"));
}

}  // namespace
}  // namespace zenip::testing
