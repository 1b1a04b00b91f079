/*
 * Reads a file's text as of a commit, given any folder of the repository and the file's path. It
 * finds the repository first, turns the path into one relative to its top folder, resolves the
 * revision to a commit and then reads the stored file. Failures come out as Error.
 */
#include "review/file_at_commit.hpp"

#include "core/error.hpp"
#include "core/fs_ops.hpp"
#include "git/choice.hpp"
#include "git/queries.hpp"

namespace zenip::review {

std::pair<std::string, std::string> review_file_at_commit(const git::GitChoice& choice,
                                                          const std::filesystem::path& folder,
                                                          const std::filesystem::path& file,
                                                          std::string_view revision) {
  // The nearest folder that exists: the file's own folder may be gone from the disk.
  std::filesystem::path start = folder;
  // The error code keeps an unreadable path from throwing, and the has_relative_path test ends the
  // climb at the root.
  std::error_code error;
  while (!fs::is_directory(start, error) && start.has_relative_path()) start = start.parent_path();
  auto top = git::repository_folders(choice, start).top;
  // Purely textual, so the file need not exist on disk: with top /r, /r/src/../a.txt becomes
  // a.txt, while /x/b becomes ../x/b and is refused below.
  auto relative = file.lexically_normal().lexically_relative(top);
  if (relative.empty() || *relative.begin() == "..") {
    throw Error(file.string() + " is not inside the repository " + top.string());
  }
  // Git reads a leading dash as an option, so such a revision is refused before it gets there.
  if (revision.starts_with('-')) throw Error(std::string(revision) + " is no commit");
  std::string commit = git::resolve_commit(choice, top, revision);
  try {
    return {commit, git::file_at_commit(choice, top, commit, relative.generic_string())};
  } catch (const Error&) {
    throw Error(commit.substr(0, 7) + " has no file " + relative.generic_string());
  }
}

}  // namespace zenip::review
