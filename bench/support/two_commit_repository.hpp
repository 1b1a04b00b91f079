#pragma once
// A git repository of the benchmark's own in a temporary folder: HOME and ZENIP_HOME
// inside that folder, no system configuration, a first commit on main and a second on
// a branch, each commit's files written by the benchmark. Removed at the end.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "core/process.hpp"

namespace zenip::bench {

// Runs one shell line in `folder`; a failure ends the benchmark with git's words.
inline void shell(const std::filesystem::path& folder, const std::string& line) {
  process::Command command;
  command.argv = {"/bin/sh", "-c", line};
  command.cwd = folder;
  command.stdout_mode = process::Output::null;
  auto result = process::run(command);
  if (!result.success()) {
    std::fprintf(stderr, "%s failed: %s\n", line.c_str(), result.stderr_text.c_str());
    std::abort();
  }
}

struct TwoCommits {
  std::string name;    // part of the folder's name: "zenip-bench-<name>-<pid>"
  std::string branch;  // the second commit's branch
  bool back_to_main = false;
  // Writes the files of the repository: `changed` false for main, true for the branch.
  std::function<void(const std::filesystem::path& repo, bool changed)> write;
};

class TwoCommitRepository {
 public:
  std::filesystem::path dir;
  std::filesystem::path repo;

  explicit TwoCommitRepository(const TwoCommits& commits)
      : dir(std::filesystem::temp_directory_path() / ("zenip-bench-" + commits.name + "-" + std::to_string(::getpid()))),
        repo(dir / "repo") {
    std::filesystem::create_directories(repo);
    ::setenv("HOME", dir.c_str(), 1);
    ::setenv("ZENIP_HOME", (dir / "zenip").c_str(), 1);
    ::setenv("GIT_CONFIG_NOSYSTEM", "1", 1);
    const std::string who =
        "GIT_AUTHOR_NAME=b GIT_AUTHOR_EMAIL=b@example.com GIT_COMMITTER_NAME=b GIT_COMMITTER_EMAIL=b@example.com ";
    shell(repo, "git init -q -b main");
    commits.write(repo, false);
    shell(repo, "git add -A && " + who + "git commit -q -m base");
    shell(repo, "git checkout -q -b " + commits.branch);
    commits.write(repo, true);
    shell(repo, "git add -A && " + who + "git commit -q -m " + commits.branch +
                    (commits.back_to_main ? " && git checkout -q main" : ""));
  }
  ~TwoCommitRepository() {
    std::error_code error;
    std::filesystem::remove_all(dir, error);
  }
  TwoCommitRepository(const TwoCommitRepository&) = delete;
  TwoCommitRepository& operator=(const TwoCommitRepository&) = delete;
};

}  // namespace zenip::bench
