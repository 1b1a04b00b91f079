#pragma once
// The built-in repository reader's answers to the repository questions, twins of the
// git program's (git/queries.hpp picks one by the git choice). No process is started.
// Each call opens its repository through the given cache (git/repository_cache.hpp;
// none: a fresh search) and keeps its handle to itself, so any thread may call any of
// these.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "git/repository.hpp"

namespace zenip::git {

class RepositoryCache;

// "{} is in no git repository" for a folder outside any, or a bare repository.
RepositoryFolders builtin_repository_folders(RepositoryCache* repositories, const std::filesystem::path& path);
// The commit id, 40 lower-case hex digits; "git does not know {}".
std::string builtin_resolve_commit(RepositoryCache* repositories, const std::filesystem::path& folder,
                                   std::string_view revision);
// "{} and {} have no commit in common" for every failure.
std::string builtin_merge_base(RepositoryCache* repositories, const std::filesystem::path& folder, std::string_view a,
                               std::string_view b);
// Whether a is b or an ancestor of b; no on any failure (a range counts as no commit).
bool builtin_is_ancestor(RepositoryCache* repositories, const std::filesystem::path& folder, std::string_view a,
                         std::string_view b);
// The commits of a range ("a..b", or one revision), oldest first.
std::vector<CommitLine> builtin_commit_log(RepositoryCache* repositories, const std::filesystem::path& folder,
                                           std::string_view range);
// Changed tracked files (index or worktree against the current commit) and untracked,
// not ignored files, sorted, each once.
std::vector<std::string> builtin_status_files(RepositoryCache* repositories, const std::filesystem::path& folder);
// Untracked, not ignored files, one per file, sorted.
std::vector<std::string> builtin_untracked_files(RepositoryCache* repositories, const std::filesystem::path& folder);
// Of the paths (relative to the folder), those the ignore rules ignore, in order.
std::vector<std::string> builtin_check_ignore(RepositoryCache* repositories, const std::filesystem::path& folder,
                                              const std::vector<std::string>& paths);
// The `remote` sections with a url, in configuration order; empty on any failure.
std::vector<Remote> builtin_remotes(RepositoryCache* repositories, const std::filesystem::path& folder);
std::optional<std::string> builtin_remote_url(RepositoryCache* repositories, const std::filesystem::path& folder,
                                              std::string_view name);
// The bytes of a file (a link: its target) at a revision; "{} at {} is no file" for a
// folder or submodule; the reader's own error otherwise.
std::string builtin_file_at_commit(RepositoryCache* repositories, const std::filesystem::path& folder,
                                   std::string_view revision, std::string_view path);
// One entry per path: its text, or none when it cannot be read or is not UTF-8.
std::vector<std::optional<std::string>> builtin_files_at_commit(RepositoryCache* repositories,
                                                                const std::filesystem::path& folder,
                                                                std::string_view revision,
                                                                const std::vector<std::string>& paths);
// Whether any commit of the current history touched the path (relative to the folder).
bool builtin_path_has_history(RepositoryCache* repositories, const std::filesystem::path& folder,
                              std::string_view path);
// A git attribute of a file: "set", "unset" or its value; none when unspecified.
std::optional<std::string> builtin_file_attribute(RepositoryCache* repositories, const std::filesystem::path& file,
                                                  std::string_view name);
// The local branches, newest committer date first.
std::vector<BranchInfo> builtin_branches(RepositoryCache* repositories, const std::filesystem::path& folder);
// The short name of the branch checked out in the folder's worktree; none when detached.
std::optional<std::string> builtin_current_branch(RepositoryCache* repositories, const std::filesystem::path& folder);
// "tree", "blob", "commit" or "tag" at a path (relative to the top folder) of a revision.
std::optional<std::string> builtin_object_kind(RepositoryCache* repositories, const std::filesystem::path& folder,
                                               std::string_view revision, std::string_view path);

// The entries of the folder at `path` (relative to the top folder; empty: the top) of a
// revision, in the tree's order; a path that is no folder there fails.
std::vector<TreeListEntry> builtin_list_tree(RepositoryCache* repositories, const std::filesystem::path& folder,
                                             std::string_view revision, std::string_view path);
// The size in bytes of the object at a path of a revision (the empty tree: 0).
std::uint64_t builtin_object_size(RepositoryCache* repositories, const std::filesystem::path& folder,
                                  std::string_view revision, std::string_view path);

}  // namespace zenip::git
