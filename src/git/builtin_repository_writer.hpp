#pragma once
// Writing a new repository with the built-in git library, never with the git program:
// a first commit on `main`, branches of one commit each on top of it, `HEAD` on
// `main`, and an index that matches the files already written in the work folder, so
// the repository starts clean.
//
//   write_new_repository(folder, {files, "The first commit"},
//                        {{"feature", {changed_file}, "Change one file"}});
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace zenip::git {

// A file of a commit: its path with "/" separators, its bytes, and whether it is
// committed as executable (mode 100755, else 100644).
struct CommitFile {
  std::string path;
  std::string_view contents;
  bool executable = false;
};

// What `main` holds, and its commit message (a line feed is added).
struct FirstCommit {
  std::vector<CommitFile> files;
  std::string message;
};

// A branch: `main`'s files with these replaced or added, in one commit whose one parent
// is `main`'s.
struct BranchCommit {
  std::string name;
  std::vector<CommitFile> files;
  std::string message;
};

// Initialises a repository in `folder` (whose work files are already written) and
// writes the commits, the references and the index. Author and committer are "zenip"
// at the current local time. Fails with "committing the files of main",
// "refs/heads/<branch>", "pointing HEAD at main" or "writing the index" and the git
// library's error as the cause.
void write_new_repository(const std::filesystem::path& folder, const FirstCommit& main,
                          const std::vector<BranchCommit>& branches);

}  // namespace zenip::git
