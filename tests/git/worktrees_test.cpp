// What only git can do: worktrees, branches, fetches; refused arguments; the missing
// git error naming the operation.
#include <gtest/gtest.h>

#include "core/process.hpp"
#include "git/fixture.hpp"
#include "git/missing.hpp"
#include "git/worktrees.hpp"

namespace zenip::testing {
namespace {

namespace stdfs = std::filesystem;

TEST(Worktrees, ListedWithTheirBranches) {
  GitFixture f;
  auto system = system_choice();
  auto list = git::git_worktree_list(system, f.repo);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0], (git::Worktree{f.repo, "main"}));
  std::map<stdfs::path, std::optional<std::string>> by_path;
  for (const auto& worktree : list) by_path[worktree.path] = worktree.branch;
  EXPECT_EQ(by_path.at(f.feature_tree), "feature/x");
  EXPECT_EQ(by_path.at(f.detached_tree), std::nullopt);
}

TEST(Worktrees, TheRootOfALinkedWorktreeOnly) {
  GitFixture f;
  for (const auto& choice : {system_choice(), builtin_choice()}) {
    EXPECT_EQ(git::require_worktree_root(choice, f.feature_tree), f.feature_tree);
    EXPECT_EQ(message_of([&] { git::require_worktree_root(choice, f.repo); }),
              f.repo.string() + " is the main checkout of its repository, not a worktree of its own");
    stdfs::create_directories(f.feature_tree / "sub");
    EXPECT_EQ(message_of([&] { git::require_worktree_root(choice, f.feature_tree / "sub"); }),
              (f.feature_tree / "sub").string() + " is a folder inside the worktree " + f.feature_tree.string() +
                  ", not the worktree itself");
    EXPECT_EQ(message_of([&] { git::require_worktree_root(choice, f.outside); }),
              f.outside.string() + " is not inside a git worktree");
  }
}

TEST(Worktrees, ChangesThroughGit) {
  GitFixture f;
  auto system = system_choice();
  git::git_create_branch(system, f.repo, "pull/7", "main");
  git::git_fetch(system, f.repo, "origin", {"refs/pull/7/head:refs/zenip/pull/7"});
  EXPECT_EQ(sh(f.repo, "git rev-parse refs/zenip/pull/7"), sh(f.repo, "git rev-parse feature/x"));
  git::git_worktree_add(system, f.repo, f.dir / "tree-pull", "pull/7");
  git::git_fast_forward(system, f.dir / "tree-pull", "refs/zenip/pull/7");
  EXPECT_EQ(sh(f.dir / "tree-pull", "git rev-parse HEAD"), sh(f.repo, "git rev-parse feature/x"));
}

TEST(Worktrees, ArgumentsThatLookLikeOptionsAreRefusedBeforeAnything) {
  GitFixture f;
  auto system = system_choice();
  auto before = process::started_children();
  EXPECT_EQ(message_of([&] { git::git_fetch(system, f.repo, "--upload-pack=touch /tmp/owned", {}); }),
            "--upload-pack=touch /tmp/owned is no remote");
  EXPECT_EQ(message_of([&] { git::git_fetch(system, f.repo, "origin", {"--upload-pack=x"}); }),
            "--upload-pack=x is no remote");
  EXPECT_EQ(message_of([&] { git::git_create_branch(system, f.repo, "ok", "-x"); }), "-x is no branch");
  EXPECT_EQ(message_of([&] { git::git_worktree_add(system, f.repo, f.dir / "w", "--detach"); }), "--detach is no branch");
  EXPECT_EQ(message_of([&] { git::git_fast_forward(system, f.repo, "--abort"); }), "--abort is no commit");
  EXPECT_EQ(process::started_children(), before);
}

TEST(Worktrees, WithoutGitTheErrorNamesTheOperation) {
  GitFixture f;
  ScopedEnv path("PATH", (f.dir / "empty").string());
  git::GitChoice none = git::make_git_choice(git::GitMode::auto_, std::nullopt);
  try {
    git::git_worktree_list(none, f.repo);
    ADD_FAILURE() << "listed without git";
  } catch (const Error& error) {
    EXPECT_TRUE(git::is_git_missing(error));
    EXPECT_EQ(error.message(),
              "Listing the worktrees needs a git program, and zenip found none. Install Git, or choose it under "
              "Settings \u203a Integrations \u203a Git.");
  }
  EXPECT_EQ(message_of([&] { git::git_fetch(builtin_choice(), f.repo, "origin", {}); }),
            git::git_missing_message("Fetching a pull request", true));
}

}  // namespace
}  // namespace zenip::testing
