#pragma once
// The read-only repository questions of pages, conversations, agents and reviews,
// each answered by the git program when the git choice has a `reads` program (mode
// system) and by the built-in reader otherwise (modes auto and builtin, or no program
// found). Both ways give the same answers; lists of the built-in side are sorted.
//
//   auto choice = choices.current();  // the caller's GitChoiceCache (git/choice.hpp)
//   auto folders = git::repository_folders(*choice, folder);
//
// Option-like revisions (beginning with "-") are refused before anything runs, on
// both sides alike. All of it blocks: callers on the runtime use the blocking pool.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "git/choice.hpp"
#include "git/repository.hpp"

namespace zenip::git {

using Folder = std::filesystem::path;

RepositoryFolders repository_folders(const GitChoice& choice, const Folder& folder);
std::string resolve_commit(const GitChoice& choice, const Folder& folder, std::string_view revision);
std::string find_merge_base(const GitChoice& choice, const Folder& folder, std::string_view a, std::string_view b);
bool is_ancestor(const GitChoice& choice, const Folder& folder, std::string_view a, std::string_view b);
std::vector<CommitLine> commit_log(const GitChoice& choice, const Folder& folder, std::string_view range);
bool path_has_history(const GitChoice& choice, const Folder& folder, std::string_view path);
std::vector<std::string> worktree_changes(const GitChoice& choice, const Folder& folder);
std::vector<std::string> untracked_files(const GitChoice& choice, const Folder& folder);
std::vector<std::string> ignored_paths(const GitChoice& choice, const Folder& folder,
                                       const std::vector<std::string>& paths);
std::string file_at_commit(const GitChoice& choice, const Folder& folder, std::string_view commit,
                           std::string_view path);
std::optional<std::string> file_attribute(const GitChoice& choice, const std::filesystem::path& file,
                                          std::string_view name);
std::vector<Remote> remotes(const GitChoice& choice, const Folder& folder);
// "{} has no remote {}" for an unknown remote or an empty URL.
std::string remote_url(const GitChoice& choice, const Folder& folder, std::string_view name);
std::optional<std::string> current_branch(const GitChoice& choice, const Folder& folder);
std::vector<BranchInfo> branches(const GitChoice& choice, const Folder& folder);
std::optional<std::string> object_kind(const GitChoice& choice, const Folder& folder, std::string_view revision,
                                       std::string_view path);

}  // namespace zenip::git
