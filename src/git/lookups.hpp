#pragma once
// Small git questions of the peek, the GitHub view and the review watcher, asked on
// blocking threads: where a revision of a folder's repository points, what kind of
// object sits at a path, which remotes a repository has. Each takes the caller's git
// choice (git/choice.hpp); only resolve_peek_place reports failures, the others
// answer none or empty.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "git/choice.hpp"

namespace zenip::git {

struct PeekPlace {
  std::filesystem::path top;
  std::optional<std::string> commit;  // none when git does not know the revision
};

// Fails with the repository's failure or "{} is no commit".
PeekPlace resolve_peek_place(const GitChoice& choice, const std::filesystem::path& folder, std::string_view revision);

// "tree", "blob", "commit" or "tag" at `path` (absolute, or relative to the top
// folder) of a revision; "tree" for the top folder itself; none outside it or on any
// failure.
std::optional<std::string> object_kind_at(const GitChoice& choice, const std::filesystem::path& top,
                                          std::string_view revision, const std::filesystem::path& path);

struct RepositoryRemotes {
  std::filesystem::path common_dir;
  std::vector<std::string> lines;  // "remote.<name>.url <url>", as git prints them
};
std::optional<RepositoryRemotes> repository_remotes(const GitChoice& choice, const std::filesystem::path& folder);
// The remotes of each folder that is a repository, in order.
std::vector<RepositoryRemotes> remotes_of_folders(const GitChoice& choice,
                                                  const std::vector<std::filesystem::path>& folders);
// The commit a revision names, or none (every failure, and option-like revisions).
std::optional<std::string> commit_or_none(const GitChoice& choice, const std::filesystem::path& folder,
                                          std::string_view revision);

}  // namespace zenip::git
