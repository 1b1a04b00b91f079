#pragma once
// Real repositories for the git tests, made with the real git in a temporary folder:
// fixed dates, a temporary HOME and no system configuration, so every run builds the
// same commits. The main repository has a branch feature/x checked out in a linked
// worktree, a detached worktree, a bare origin holding refs/pull/7/head, an ignored
// file, an untracked folder and a staged rename.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/error.hpp"
#include "core/process.hpp"
#include "git/choice.hpp"
#include "git/repository_cache.hpp"
#include "support/scoped.hpp"

namespace zenip::testing {

// Runs a shell line in a folder with the fixture's environment; fails the test setup
// with git's words when it fails.
inline std::string sh(const std::filesystem::path& folder, const std::string& line) {
  process::Command command;
  command.argv = {"/bin/sh", "-c", line};
  command.cwd = folder;
  auto result = process::run(command);
  if (!result.success()) throw Error("`" + line + "` failed: " + result.stderr_text);
  return result.stdout_text;
}

// The message of the error the action throws, or "(no error)".
inline std::string message_of(const std::function<void()>& action) {
  try {
    action();
  } catch (const Error& error) {
    return error.message();
  }
  return "(no error)";
}

inline std::filesystem::path system_git() {
  auto found = process::find_program("git");
  if (!found) throw Error("the tests need git on PATH");
  return *found;
}

// The environment every fixture run and every git run of the test process sees.
class GitEnvironment {
 public:
  explicit GitEnvironment(const std::filesystem::path& home)
      : home_("HOME", home.string()),
        nosystem_("GIT_CONFIG_NOSYSTEM", "1"),
        author_("GIT_AUTHOR_NAME", "Ada"),
        author_mail_("GIT_AUTHOR_EMAIL", "ada@example.com"),
        committer_("GIT_COMMITTER_NAME", "Ada"),
        committer_mail_("GIT_COMMITTER_EMAIL", "ada@example.com"),
        zenip_home_("ZENIP_HOME", (home / "zenip").string()) {
    std::filesystem::create_directories(home / "zenip");
  }

 private:
  ScopedEnv home_, nosystem_, author_, author_mail_, committer_, committer_mail_, zenip_home_;
};

// "git commit" with a date of its own, so the order of commits is the order of dates.
inline void commit_at(const std::filesystem::path& repo, int day, const std::string& message) {
  std::string date = "2026-01-" + std::string(day < 10 ? "0" : "") + std::to_string(day) + "T12:00:00Z";
  sh(repo, "GIT_AUTHOR_DATE=" + date + " GIT_COMMITTER_DATE=" + date + " git commit -q -m '" + message + "'");
}

struct GitFixture {
  TempDir dir;
  GitEnvironment env{dir / "home"};
  std::filesystem::path repo = dir / "repo";
  std::filesystem::path origin = dir / "origin.git";
  std::filesystem::path feature_tree = dir / "tree-feature";
  std::filesystem::path detached_tree = dir / "tree-detached";
  std::filesystem::path outside = dir / "outside";

  GitFixture() {
    std::filesystem::create_directories(repo);
    std::filesystem::create_directories(outside);
    sh(repo, "git init -q -b main");
    write_text(repo / "README.md", "# Title\n\nintro\n\n## Usage\n\nrun it\n");
    write_text(repo / "src/app.rs", "fn main() {\n    println!(\"hi\");\n}\n");
    write_text(repo / "old.txt", "old name\n");
    write_text(repo / ".gitignore", "*.log\n");
    sh(repo, "git add -A");
    commit_at(repo, 1, "first   ");
    write_text(repo / "src/app.rs", "fn main() {\n    println!(\"hello\");\n}\n");
    sh(repo, "git add -A");
    commit_at(repo, 2, "second");
    sh(repo, "git branch feature/x");
    sh(repo, "git worktree add -q " + feature_tree.string() + " feature/x");
    write_text(feature_tree / "feature.txt", "new\n");
    sh(feature_tree, "git add -A");
    commit_at(feature_tree, 3, "feature work");
    sh(repo, "git worktree add -q --detach " + detached_tree.string() + " HEAD~1");
    sh(dir.path(), "git init -q --bare " + origin.string());
    sh(repo, "git remote add origin " + origin.string() + "  ");
    sh(repo, "git push -q origin main feature/x:refs/pull/7/head");
    // Worktree state of the main checkout.
    write_text(repo / "debug.log", "ignored\n");
    write_text(repo / "notes/todo/a.txt", "untracked\n");
    sh(repo, "git mv old.txt renamed.txt");
    write_text(repo / "README.md", "# Title\n\nintro changed\n\n## Usage\n\nrun it\n");
  }
};

inline git::GitChoice system_choice() { return git::make_git_choice(git::GitMode::system, system_git()); }
// Where the built-in reader of these tests finds the repositories it opened, as a
// server keeps one in its features.
inline const std::shared_ptr<git::RepositoryCache>& test_repositories() {
  static const auto cache = std::make_shared<git::RepositoryCache>();
  return cache;
}
inline git::GitChoice builtin_choice() {
  git::GitChoice choice = git::make_git_choice(git::GitMode::builtin, std::nullopt);
  choice.repositories = test_repositories();
  return choice;
}

}  // namespace zenip::testing
