// A pull request under review, with the real git: its head is pushed to a bare origin
// as refs/pull/7/head, the review's worktree is a linked worktree on pr-7, and the
// author then adds commits, force-pushes, or the reviewer has work of their own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/error.hpp"
#include "git/choice.hpp"
#include "review/pull.hpp"
#include "review/review_fixture.hpp"
#include "support/scoped.hpp"

namespace zenip::testing {
namespace {

git::GitChoice auto_choice() { return git::make_git_choice(git::GitMode::auto_, system_git()); }

// Extends the review repository with a pull request and a linked worktree. The worktree has its
// own branch, pr-7, starting at the pull request's first commit, so the author's later work on
// feature/x in the main checkout does not move it.
struct PullRepo : ReviewRepo {
  std::filesystem::path worktree = dir / "pr-7";
  std::string first_head;

  // The push writes the pull ref in the origin only. The local repository has no ref for the pull
  // request until a test fetches one, which the first check of the change test relies on.
  PullRepo() {
    sh(repo, "git push -q origin feature/x:refs/pull/7/head");
    sh(repo, "git checkout -q main");
    first_head = rev("feature/x");
    sh(repo, "git worktree add -q -b pr-7 " + worktree.string() + " " + first_head);
  }

  // The author's side: a new commit on top of the pull request, pushed.
  std::string push_new_commit() {
    sh(repo, "git checkout -q feature/x");
    write_text(repo / "more.txt", "more\n");
    commit(5, "more work");
    sh(repo, "git push -q origin feature/x:refs/pull/7/head && git checkout -q main");
    return rev("feature/x");
  }

  // The author's side: history rewritten, force-pushed.
  std::string force_push_unrelated() {
    // An orphan branch has no parent, so its commit shares no history with the earlier head and
    // the push must be forced. The branch name is created here, so this can run only once for each
    // fixture.
    sh(repo, "git checkout -q --orphan rewritten && git rm -q -rf . && git clean -qfd");
    write_text(repo / "other.txt", "other\n");
    commit(6, "rewritten history");
    sh(repo, "git push -q -f origin rewritten:refs/pull/7/head && git checkout -q -f main");
    return rev("rewritten");
  }

  // Cuts the output to the 40 characters of the id, which drops the newline that git prints.
  std::string worktree_head() const { return sh(worktree, "git rev-parse HEAD").substr(0, 40); }
};

TEST(PullRequestHead, ChangeTellsNewCommitsFromARewriteInBothModes) {
  // Only the comparison runs under both choices; the fetches use the system choice, since fetching
  // needs a git program. Each round gets a new repository because the steps rewrite its history.
  for (const auto& choice : {system_choice(), builtin_choice()}) {
    PullRepo f;
    using Change = std::optional<review::HeadChange>;
    EXPECT_EQ(review::pull_request_head_change(choice, f.repo, 7, f.first_head), Change{}) << "nothing fetched yet";
    review::fetch_pull_request_refs(system_choice(), f.repo, 7, "main");
    EXPECT_EQ(review::pull_request_head_change(choice, f.repo, 7, f.first_head), Change{});

    const std::string extended = f.push_new_commit();
    review::fetch_pull_request_refs(system_choice(), f.repo, 7, "main");
    // The flag is false because the new head descends from first_head. After the force push it
    // does not, and the flag turns true.
    EXPECT_EQ(review::pull_request_head_change(choice, f.repo, 7, f.first_head), (Change{{extended, false}}));

    const std::string rewritten = f.force_push_unrelated();
    review::fetch_pull_request_refs(system_choice(), f.repo, 7, "main");
    EXPECT_EQ(review::pull_request_head_change(choice, f.repo, 7, f.first_head), (Change{{rewritten, true}}));
    // A known head that is no commit at all counts as rewritten; it neither throws nor reaches git
    // as an option.
    EXPECT_EQ(review::pull_request_head_change(choice, f.repo, 7, "-x"), (Change{{rewritten, true}}));
    EXPECT_EQ(review::pull_request_head_change(choice, f.repo, 8, f.first_head), Change{}) << "no ref of #8";
  }
}

TEST(PullRequestHead, FollowMovesOnlyACleanWorktreeOnItsBranchForward) {
  struct Case {
    std::string name;
    std::function<void(PullRepo&)> before;  // the reviewer's side, before the follow
    bool rewrite = false;
    bool moves = true;
  };
  // Each case that must stay put breaks one condition and keeps the others. The detached worktree,
  // for example, is clean and at the right commit but no longer on pr-7.
  const std::vector<Case> cases = {
      {"clean and behind", [](PullRepo&) {}, false, true},
      {"an uncommitted change", [](PullRepo& f) { write_text(f.worktree / "notes.md", "mine\n"); }, false, false},
      {"an untracked file", [](PullRepo& f) { write_text(f.worktree / "new.txt", "mine\n"); }, false, false},
      {"on another branch", [](PullRepo& f) { sh(f.worktree, "git checkout -q --detach"); }, false, false},
      {"local commits", [](PullRepo& f) {
         // The work is committed, so the worktree is clean and on its branch. What stops the move
         // is that its head is no longer an ancestor of the pushed one.
         write_text(f.worktree / "mine.txt", "mine\n");
         sh(f.worktree, "git add -A");
         commit_at(f.worktree, 4, "reviewer work");
       }, false, false},
      {"a rewritten head", [](PullRepo&) {}, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PullRepo f;
    c.before(f);
    // Read after the reviewer's side has run, because the local commit case moves the head itself.
    const std::string before = f.worktree_head();
    const std::string head = c.rewrite ? f.force_push_unrelated() : f.push_new_commit();
    review::follow_pull_request_head(auto_choice(), f.worktree, 7, "pr-7", "origin/main");
    EXPECT_EQ(f.worktree_head(), c.moves ? head : before);
    EXPECT_EQ(f.rev("refs/zenip/pull/7"), head) << "fetched whatever happens to the worktree";
  }
}

TEST(PullRequestHead, FollowFetchesTheBranchWithoutItsOriginPrefix) {
  PullRepo f;
  sh(f.repo, "git checkout -q main");
  write_text(f.repo / "base.txt", "base moved\n");
  f.commit(7, "base moves on");
  // The reset takes local main back after the push, so the expected id has to be read from the
  // origin.
  sh(f.repo, "git push -q origin main && git reset -q --hard HEAD~1");
  const std::string moved = sh(f.origin, "git rev-parse main").substr(0, 40);
  // The base is given as origin/main, but the origin knows the branch as main, so the prefix has
  // to come off before the fetch.
  review::follow_pull_request_head(auto_choice(), f.worktree, 7, "pr-7", "origin/main");
  EXPECT_EQ(f.rev("refs/remotes/origin/main"), moved);
}

TEST(PullRequestHead, FailuresAreNamed) {
  PullRepo f;
  EXPECT_EQ(message_of([&] { review::follow_pull_request_head(auto_choice(), f.worktree, 7, "-x", "main"); }),
            "-x is no commit");
  // The origin has no ref for pull request 8, so git itself fails. Only the start of the message
  // is compared, as the rest is git's own text.
  EXPECT_TRUE(message_of([&] { review::fetch_pull_request_refs(system_choice(), f.repo, 8, "main"); })
                  .starts_with("git fetch of pull request #8 failed: "));
  // Without a git program the git access's own sentence comes through unchanged.
  auto none = git::make_git_choice(git::GitMode::auto_, std::nullopt);
  // The PATH names a folder that holds no git, so a search at the time of the fetch cannot find
  // one either.
  ScopedEnv path("PATH", (f.dir / "empty").string());
  EXPECT_EQ(message_of([&] { review::fetch_pull_request_refs(none, f.repo, 7, "main"); }),
            "Fetching a pull request needs a git program, and zenip found none. Install Git, or choose it under "
            "Settings › Integrations › Git.");
}

TEST(PullRequestOfLink, AsksGhAndNamesWhatIsMissing) {
  TempDir dir;
  // The folder with the fake gh comes first, so it is found before an installed one, while the
  // rest of the PATH stays usable.
  ScopedEnv path("PATH", std::string(ZENIP_FAKES_DIR) + "/review-gh:" + std::getenv("PATH"));
  ScopedEnv only("ZENIP_PATH_ONLY", "1");
  auto seven = review::pull_request_of_link("[the pull](https://github.com/acme/tool/pull/7)");
  EXPECT_EQ(seven.pull, (github::PullRef{"acme/tool", 7}));
  EXPECT_EQ(seven.title, "Add the topic");
  EXPECT_EQ(seven.base, "main");
  EXPECT_EQ(seven.head, "topic");
  EXPECT_EQ(review::pull_request_of_link("acme/tool#11").pull.number, 11u) << "the link's number, not gh's";

  struct Case {
    std::string text;
    std::string message;
  };
  // The cases fail at different stages: the first text is no pull request link, the second answer
  // lacks a field, and the third is not JSON. The short form acme/tool#9 appears in the message as
  // the full link.
  const std::vector<Case> cases = {
      {"https://github.com/acme/tool/issues/7", "https://github.com/acme/tool/issues/7 is no link to a pull request"},
      {"acme/tool#9", "gh named no headRefName for https://github.com/acme/tool/pull/9"},
      {"acme/tool#10", "gh answered with no JSON"},
  };
  for (const auto& c : cases) {
    auto message = message_of([&] { review::pull_request_of_link(c.text); });
    EXPECT_TRUE(message.starts_with(c.message)) << message;
  }
  // Replaces the whole PATH, fake gh included, so the program cannot be started and the system's
  // own error text is reported.
  ScopedEnv gone("PATH", (dir.path() / "nothing").string());
  EXPECT_EQ(message_of([&] { review::pull_request_of_link("acme/tool#7"); }),
            "gh could not be started: No such file or directory");
}

}  // namespace
}  // namespace zenip::testing
