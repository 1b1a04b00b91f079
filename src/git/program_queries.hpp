#pragma once
// The repository questions answered by running the git program: one process per
// question, built by git/run.hpp. Each takes the program and the folder first.
// Revisions, ranges and branches that begin with "-" are refused before any process
// starts ("{} is no commit", "{} is no range of commits"); yes/no questions answer no
// and lists answer empty instead.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "git/repository.hpp"

namespace zenip::git {

using Program = std::filesystem::path;
using Folder = std::filesystem::path;

// "{} is in no git repository" (the git_missing error passes unchanged);
// "git did not name the folders of {}".
RepositoryFolders git_repository_folders(const Program& git, const Folder& folder);
// "git does not know {}".
std::string git_resolve_commit(const Program& git, const Folder& folder, std::string_view revision);
// "{} and {} are no commits" for option-like revisions; "{} and {} have no commit in common".
std::string git_merge_base(const Program& git, const Folder& folder, std::string_view a, std::string_view b);
bool git_is_ancestor(const Program& git, const Folder& folder, std::string_view a, std::string_view b);
std::vector<CommitLine> git_commit_log(const Program& git, const Folder& folder, std::string_view range);
std::vector<std::string> git_status_files(const Program& git, const Folder& folder);
std::vector<std::string> git_untracked_files(const Program& git, const Folder& folder);
std::vector<std::string> git_check_ignore(const Program& git, const Folder& folder,
                                          const std::vector<std::string>& paths);
std::vector<Remote> git_remotes(const Program& git, const Folder& folder);
std::optional<Remote> parse_remote_url_line(std::string_view line);
// The URL of one remote; none when git fails or the remote has none.
std::optional<std::string> git_remote_url(const Program& git, const Folder& folder, std::string_view name);
// The bytes of a file at a commit ("cat-file blob").
std::string git_file_at_commit(const Program& git, const Folder& folder, std::string_view commit,
                               std::string_view path);
bool git_path_has_history(const Program& git, const Folder& folder, std::string_view path);
std::optional<std::string> git_file_attribute(const Program& git, const std::filesystem::path& file,
                                              std::string_view name);
// Local branches, newest committer date first; git's failure passes up.
std::vector<BranchInfo> git_branches(const Program& git, const Folder& folder);
std::optional<BranchInfo> parse_branch_line(std::string_view line);
// The short name of the checked-out branch; none when detached. Git's failure passes up.
std::optional<std::string> git_current_branch(const Program& git, const Folder& folder);
// "blob", "tree", ... at revision:path; none on any failure.
std::optional<std::string> git_object_type(const Program& git, const Folder& folder, std::string_view revision,
                                           std::string_view path);

}  // namespace zenip::git
