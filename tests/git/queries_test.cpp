// Every repository question asked of the same fixtures through the git program and
// through the built-in reader: the answers must agree (as sets where the built-in side
// sorts), and the built-in side must start no process.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "core/process.hpp"
#include "git/files_at_commit.hpp"
#include "git/program_queries.hpp"
#include "git/queries.hpp"
#include "git/fixture.hpp"

namespace zenip::testing {
namespace {

namespace stdfs = std::filesystem;
using git::GitChoice;

// Drops order and repeats, so a path listed twice by one side would not show up in a comparison of
// sets.
std::set<std::string> as_set(const std::vector<std::string>& list) { return {list.begin(), list.end()}; }

// Shares one repository fixture among all tests of the suite, while the two choices are made anew
// for each test. A test that writes into the repository must put it back, or the tests after it
// see the change.
class BothModes : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { fixture_ = new GitFixture(); }
  static void TearDownTestSuite() {
    delete fixture_;
    fixture_ = nullptr;
  }
  static GitFixture* fixture_;
  // The const reference protects the fixture object, not the files on disk that its paths lead to.
  const GitFixture& f() const { return *fixture_; }
  GitChoice system = system_choice();
  GitChoice builtin = builtin_choice();
};
GitFixture* BothModes::fixture_ = nullptr;

TEST_F(BothModes, RepositoryFoldersAgreeAndTellWorktreesApart) {
  for (const auto& folder : {f().repo, f().repo / "src", f().feature_tree, f().detached_tree}) {
    auto by_git = git::repository_folders(system, folder);
    auto by_reader = git::repository_folders(builtin, folder);
    EXPECT_EQ(by_git, by_reader) << folder;
  }
  auto main_checkout = git::repository_folders(builtin, f().repo);
  EXPECT_EQ(main_checkout.top, f().repo);
  // In the main checkout both folders are the same `.git`. A linked worktree has a git folder of
  // its own but shares the common one, and this difference is how the two are told apart.
  EXPECT_EQ(main_checkout.git_dir, main_checkout.common_dir);
  auto linked = git::repository_folders(builtin, f().feature_tree);
  EXPECT_EQ(linked.top, f().feature_tree);
  EXPECT_NE(linked.git_dir, linked.common_dir);
  EXPECT_EQ(linked.common_dir, f().repo / ".git");
  for (const auto* choice : {&system, &builtin}) {
    EXPECT_EQ(message_of([&] { git::repository_folders(*choice, f().outside); }),
              f().outside.string() + " is in no git repository");
  }
}

TEST_F(BothModes, CommitsMergeBasesAndAncestryAgree) {
  for (const std::string revision : {"main", "HEAD", "feature/x", "main~1", "refs/remotes/origin/main"}) {
    EXPECT_EQ(git::resolve_commit(system, f().repo, revision), git::resolve_commit(builtin, f().repo, revision))
        << revision;
  }
  for (const auto* choice : {&system, &builtin}) {
    EXPECT_EQ(message_of([&] { git::resolve_commit(*choice, f().repo, "nope"); }), "git does not know nope");
    // An unknown revision gets the same message as two histories that never meet, so a caller
    // can't tell these cases apart by the error.
    EXPECT_EQ(message_of([&] { git::find_merge_base(*choice, f().repo, "main", "nope"); }),
              "main and nope have no commit in common");
    // A commit counts as its own ancestor, as in git.
    EXPECT_TRUE(git::is_ancestor(*choice, f().repo, "main", "main"));
    EXPECT_TRUE(git::is_ancestor(*choice, f().repo, "main", "feature/x"));
    EXPECT_FALSE(git::is_ancestor(*choice, f().repo, "feature/x", "main"));
    // A range names no single commit, so the answer is false and not an error.
    EXPECT_FALSE(git::is_ancestor(*choice, f().repo, "main..feature/x", "feature/x"));
  }
  EXPECT_EQ(git::find_merge_base(system, f().repo, "main", "feature/x"),
            git::find_merge_base(builtin, f().repo, "main", "feature/x"));
  // `main` is an ancestor of `feature/x`, so their merge base is `main` itself.
  EXPECT_EQ(git::find_merge_base(builtin, f().repo, "main", "feature/x"), git::resolve_commit(builtin, f().repo, "main"));
}

TEST_F(BothModes, LogsFilesAndHistoryAgree) {
  // The last range is empty, since both ends are the same commit; both sides must agree on that as
  // well.
  for (const std::string range : {"main..feature/x", "main", "feature/x~1..feature/x", "main..main"}) {
    EXPECT_EQ(git::commit_log(system, f().repo, range), git::commit_log(builtin, f().repo, range)) << range;
  }
  auto log = git::commit_log(builtin, f().repo, "main");
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].subject, "first");  // trailing blanks dropped, oldest first
  for (const std::string path : {"src/app.rs", "README.md"}) {
    EXPECT_EQ(git::file_at_commit(system, f().repo, "main~1", path), git::file_at_commit(builtin, f().repo, "main~1", path));
  }
  EXPECT_EQ(git::file_at_commit(builtin, f().repo, "main", "src/app.rs"), "fn main() {\n    println!(\"hello\");\n}\n");
  // A folder exists at this path, but it has no text to return, so asking for it throws.
  EXPECT_EQ(message_of([&] { git::file_at_commit(builtin, f().repo, "main", "src"); }), "src at main is no file");
  for (const std::string path : {"src/app.rs", "never.txt", "src"}) {
    EXPECT_EQ(git::path_has_history(system, f().repo, path), git::path_has_history(builtin, f().repo, path)) << path;
  }
  EXPECT_TRUE(git::path_has_history(builtin, f().repo, "src/app.rs"));
  EXPECT_FALSE(git::path_has_history(builtin, f().repo, "never.txt"));
  // Outside a repository the answer is a plain false, unlike `repository_folders`, which throws
  // there.
  EXPECT_FALSE(git::path_has_history(builtin, f().outside, "x"));
}

TEST_F(BothModes, WorktreeStateAgrees) {
  auto changes = git::worktree_changes(system, f().repo);
  EXPECT_EQ(as_set(changes), as_set(git::worktree_changes(builtin, f().repo)));
  // The untracked file is named by its full path and not folded into its folder, as git's short
  // status would do by default. It is in both lists: changes include untracked files.
  EXPECT_EQ(as_set(changes), (std::set<std::string>{"README.md", "renamed.txt", "notes/todo/a.txt"}));
  auto untracked = git::untracked_files(system, f().repo);
  EXPECT_EQ(as_set(untracked), as_set(git::untracked_files(builtin, f().repo)));
  EXPECT_EQ(as_set(untracked), (std::set<std::string>{"notes/todo/a.txt"}));
  std::vector<std::string> asked = {"debug.log", "README.md", "x/y.log"};
  // Compared without `as_set`, so the order counts too: the ignored paths come back in the order
  // in which they were asked.
  EXPECT_EQ(git::ignored_paths(system, f().repo, asked), git::ignored_paths(builtin, f().repo, asked));
  EXPECT_EQ(git::ignored_paths(builtin, f().repo, asked), (std::vector<std::string>{"debug.log", "x/y.log"}));
  EXPECT_TRUE(git::ignored_paths(system, f().repo, {"README.md"}).empty());  // git exits 1 here
}

TEST_F(BothModes, RemotesBranchesAttributesAndObjectKindsAgree) {
  EXPECT_EQ(git::remotes(system, f().repo), git::remotes(builtin, f().repo));
  EXPECT_EQ(git::remotes(builtin, f().repo), (std::vector<git::Remote>{{"origin", f().origin.string()}}));
  EXPECT_EQ(git::remote_url(system, f().repo, "origin"), git::remote_url(builtin, f().repo, "origin"));
  for (const auto* choice : {&system, &builtin}) {
    EXPECT_EQ(message_of([&] { git::remote_url(*choice, f().repo, "upstream"); }),
              f().repo.string() + " has no remote upstream");
    // A folder outside any repository has no remotes and raises no error, while asking for one
    // remote by name throws when it is absent.
    EXPECT_TRUE(git::remotes(*choice, f().outside).empty());
  }
  auto by_git = git::branches(system, f().repo);
  // Branches are compared as lists, so both sides must also agree on their order.
  EXPECT_EQ(by_git, git::branches(builtin, f().repo));
  ASSERT_EQ(by_git.size(), 2u);
  EXPECT_EQ(by_git[0].name, "feature/x");
  EXPECT_EQ(by_git[0].worktree, f().feature_tree.string());
  EXPECT_EQ(by_git[1].worktree, f().repo.string());
  // The three lines cover the forms an attribute can take: a bare name sets it, a leading dash
  // unsets it, and `eol=lf` gives it a value. `a.md` matches none of them.
  write_text(f().repo / ".gitattributes", "*.gen linguist-generated\n*.bin -diff\n*.txt eol=lf\n");
  for (const std::string name : {"a.gen", "a.bin", "a.txt", "a.md"}) {
    for (const std::string attribute : {"linguist-generated", "diff", "eol"}) {
      EXPECT_EQ(git::file_attribute(system, f().repo / name, attribute),
                git::file_attribute(builtin, f().repo / name, attribute))
          << name << " " << attribute;
    }
  }
  EXPECT_EQ(git::file_attribute(builtin, f().repo / "a.gen", "linguist-generated"), "set");
  // The repository is shared, and a file left here would appear among the untracked files in
  // `WorktreeStateAgrees`. The checks since the write are all `EXPECT`, so a failed one still
  // reaches this line.
  stdfs::remove(f().repo / ".gitattributes");
  for (const std::string path : {"src", "src/app.rs", "missing", ""}) {
    EXPECT_EQ(git::object_kind(system, f().repo, "main", path), git::object_kind(builtin, f().repo, "main", path))
        << path;
  }
}

TEST_F(BothModes, FilesAtACommitComeInOneBatch) {
  std::vector<std::string> paths = {"src/app.rs", "missing.txt", "README.md"};
  auto by_git = git::files_at_commit(system, f().repo, "main~1", paths);
  EXPECT_EQ(by_git, git::files_at_commit(builtin, f().repo, "main~1", paths));
  ASSERT_EQ(by_git.size(), 3u);
  EXPECT_EQ(by_git[0], "fn main() {\n    println!(\"hi\");\n}\n");
  // A missing path keeps its place as an empty answer, so the third answer still belongs to the
  // third path.
  EXPECT_EQ(by_git[1], std::nullopt);
  EXPECT_TRUE(git::files_at_commit(system, f().repo, "main", {}).empty());
  // When the repository itself can't be found, each path still gets an empty answer: one path, one
  // `nullopt`.
  EXPECT_EQ(git::files_at_commit(builtin, f().outside, "main", {"a"}), std::vector<std::optional<std::string>>(1));
}

TEST_F(BothModes, OptionLikeRevisionsStartNothing) {
  // Counted after the fixture and both choices exist, so processes started to build them don't
  // disturb the comparison.
  auto before = process::started_children();
  for (const auto* choice : {&system, &builtin}) {
    EXPECT_EQ(message_of([&] { git::resolve_commit(*choice, f().repo, "-x"); }), "-x is no commit");
    EXPECT_EQ(message_of([&] { git::file_at_commit(*choice, f().repo, "--output=/tmp/x", "a"); }),
              "--output=/tmp/x is no commit");
    EXPECT_EQ(message_of([&] { git::find_merge_base(*choice, f().repo, "main", "-x"); }), "main and -x are no commits");
    EXPECT_EQ(message_of([&] { git::commit_log(*choice, f().repo, "--all"); }), "--all is no range of commits");
    // From here on the functions report through their result: false, no kind, or one empty answer
    // per path. Those above throw, each with its own message.
    EXPECT_FALSE(git::is_ancestor(*choice, f().repo, "-x", "main"));
    EXPECT_EQ(git::object_kind(*choice, f().repo, "-x", "src"), std::nullopt);
    EXPECT_EQ(git::files_at_commit(*choice, f().repo, "-x", {"a", "b"}), std::vector<std::optional<std::string>>(2));
  }
  EXPECT_EQ(process::started_children(), before);
}

// The results are dropped on purpose, since the other tests compare them; only the count of
// started children matters here. The linked worktree is included because its folders are found by
// another route than those of a main checkout.
TEST_F(BothModes, TheBuiltInReaderStartsNoProcess) {
  auto before = process::started_children();
  git::repository_folders(builtin, f().feature_tree);
  git::resolve_commit(builtin, f().repo, "main");
  git::commit_log(builtin, f().repo, "main..feature/x");
  git::worktree_changes(builtin, f().repo);
  git::untracked_files(builtin, f().repo);
  git::remotes(builtin, f().repo);
  git::branches(builtin, f().repo);
  git::files_at_commit(builtin, f().repo, "main", {"src/app.rs"});
  EXPECT_EQ(process::started_children(), before);
}

TEST(GitOutputReading, BranchLinesAndRemoteLines) {
  // The literals are split after `\x1f` because a hex escape takes in every hex digit that
  // follows: `\x1fabc` would be read as one escape.
  auto line = git::parse_branch_line("main\x1f" "abc123\x1f" "17\x1f");
  ASSERT_TRUE(line);
  EXPECT_EQ(line->committed, 17);
  EXPECT_EQ(line->worktree, std::nullopt);
  EXPECT_EQ(git::parse_branch_line("main\x1f" "abc\x1f" "17\x1f/work/tree")->worktree, "/work/tree");
  // Two fields are too few for a branch, while three are enough, as the line with `-5` shows; the
  // worktree field may be missing or empty.
  EXPECT_EQ(git::parse_branch_line("main\x1f" "abc123"), std::nullopt);
  // A time that is no number becomes 0 and does not discard the branch.
  EXPECT_EQ(git::parse_branch_line("main\x1f" "a\x1f" "abc")->committed, 0);
  EXPECT_EQ(git::parse_branch_line("main\x1f" "a\x1f-5")->committed, -5);
  EXPECT_EQ(git::parse_remote_url_line("remote.origin.url  https://x/y.git  \r"),
            (git::Remote{"origin", "https://x/y.git"}));
  EXPECT_EQ(git::parse_remote_url_line("remote.origin.fetch +refs/*"), std::nullopt);
  EXPECT_EQ(git::parse_remote_url_line("remote.origin.url"), std::nullopt);
}

}  // namespace
}  // namespace zenip::testing
