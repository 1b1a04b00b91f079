#pragma once
// What only a git program can do: adding a worktree, moving a branch on by
// fast-forward, creating a branch, fetching refs, listing the worktrees. The built-in
// reader cannot, so each needs the choice's `writes` program; without one (after a
// fresh search, unless git.mode is builtin) it fails with the git_missing error
// naming the operation. Arguments that look like options are refused first, so a
// refused argument never causes a search or a process.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "git/choice.hpp"

namespace zenip::git {

struct Worktree {
  std::filesystem::path path;
  std::optional<std::string> branch;  // absent on a detached commit or a bare repository
  bool operator==(const Worktree&) const = default;
};

// The writes program, or a fresh search (which forgets the choice's source when it
// finds one), or the git_missing error with `what`.
std::filesystem::path require_git_program(const GitChoice& choice, std::string_view what);

void git_worktree_add(const GitChoice& choice, const std::filesystem::path& folder,
                      const std::filesystem::path& worktree, std::string_view branch);
void git_fast_forward(const GitChoice& choice, const std::filesystem::path& folder, std::string_view commit);
void git_create_branch(const GitChoice& choice, const std::filesystem::path& folder, std::string_view name,
                       std::string_view start);
// "{} is no remote" for a remote or refspec that begins with "-".
void git_fetch(const GitChoice& choice, const std::filesystem::path& folder, std::string_view remote,
               const std::vector<std::string>& refspecs);
std::vector<Worktree> git_worktree_list(const GitChoice& choice, const std::filesystem::path& folder);
std::vector<Worktree> parse_worktree_list(std::string_view porcelain);

// The absolute path when it is the top folder of a linked worktree; else
// "{} is not inside a git worktree", "{} is a folder inside the worktree {}, not the
// worktree itself" or "{} is the main checkout of its repository, not a worktree of its own".
std::filesystem::path require_worktree_root(const GitChoice& choice, const std::filesystem::path& path);

}  // namespace zenip::git
