#pragma once
// The small records the repository questions answer with, shared by the git program's
// side and the built-in reader's side.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace zenip::git {

// The three absolute folders of a repository around a folder. In a main checkout the
// git folder and the common git folder are the same; in a linked worktree they differ.
struct RepositoryFolders {
  std::filesystem::path top;
  std::filesystem::path git_dir;
  std::filesystem::path common_dir;
  bool operator==(const RepositoryFolders&) const = default;
};

// One commit of a log: its id and subject (trailing white space removed).
struct CommitLine {
  std::string id;
  std::string subject;
  bool operator==(const CommitLine&) const = default;
};

struct Remote {
  std::string name;
  std::string url;
  bool operator==(const Remote&) const = default;
};

// A local branch: short name, head commit, committer date (seconds since 1970), and
// the worktree that has it checked out.
struct BranchInfo {
  std::string name;
  std::string commit;
  std::int64_t committed = 0;
  std::optional<std::string> worktree;
  bool current = false;  // set by callers for the branch checked out in their folder
  bool operator==(const BranchInfo&) const = default;
};

// One entry of a folder at a commit.
struct TreeListEntry {
  std::string name;
  bool folder = false;  // a tree; a submodule lists as a file
  bool operator==(const TreeListEntry&) const = default;
};

}  // namespace zenip::git
