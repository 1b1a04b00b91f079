#pragma once
// The little of git that links into branches need: the repository that holds a folder,
// the local branches of a repository, and which branch a path inside a branch link
// begins with. Answered by the git choice (the git program or the built-in reader); a
// failure reads as no repository or no branches, never as an error.
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "git/choice.hpp"

namespace zenip::git {

// The work tree root of the repository that holds `folder`; none when there is none,
// git is missing or fails.
std::optional<std::filesystem::path> repository_root_of(const GitChoice& choice, const std::filesystem::path& folder);

// The repository of a book: of the book folder, or of the book folder joined with the
// book file's `repo` (normalised lexically).
std::optional<std::filesystem::path> book_repository_root(const GitChoice& choice,
                                                          const std::filesystem::path& book_dir,
                                                          const std::optional<std::string>& repo);

// The repository a branch link reads: none without a book repository; the book's when
// the link names no repository; else the one in the folder of that name beside the
// book's repository root (none when the root has no parent, the name is not one plain
// folder name, or that folder holds none).
std::optional<std::filesystem::path> link_repository_root(const GitChoice& choice,
                                                          const std::optional<std::string>& link_repository,
                                                          const std::optional<std::filesystem::path>& book_root);

// The short names of the local branches, most recent commit first; empty on failure.
std::vector<std::string> list_local_branches(const GitChoice& choice, const std::filesystem::path& root);

struct BranchMatch {
  std::filesystem::path root;
  std::string branch;
  std::string rest;  // the path's segments after the branch, joined by "/"
};

// The longest leading run of the path's "/" segments that names a branch.
std::optional<BranchMatch> match_branch_prefix(std::string_view path, const std::filesystem::path& root,
                                               std::span<const std::string> branches);

}  // namespace zenip::git
