#pragma once
// Local clones of GitHub repositories among the folders the server knows: which
// commit the clone holds for a pull request's head branch, as last fetched from
// GitHub. A server's table (its pull request cache's, server/pull_cards/pull_cache.hpp)
// maps a repository (owner/name in lower case) to the first clone found; each known
// folder is scanned once in the life of the table, so a refresh costs one git call.
// Nothing here fails: every problem gives none.
//
// Blocking (git runs); the server calls it from its blocking pool. The two locks are
// held only for a lookup or an insert, never while git runs, and never together.
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "git/choice.hpp"
#include "git/repository.hpp"

namespace zenip::github {

// The repository a git remote URL points at on GitHub, "owner/name" in lower case:
// git@github.com:Owner/Repo.git, or scheme://[user@]github.com[:443]/owner/name[.git][/].
std::optional<std::string> github_repository_of_url(std::string_view url);

struct LocalClone {
  std::filesystem::path folder;  // the clone's common git folder
  std::string remote;            // the remote that points at the repository
  bool operator==(const LocalClone&) const = default;
};

class LocalClones {
 public:
  // The commit of refs/remotes/<remote>/<branch> in the local clone of `repo` (any
  // case), scanning the folders not scanned yet, in order, by the git choice; none for
  // an empty branch, no clone, or a ref git does not know. A clone whose folder is gone
  // leaves the table.
  std::optional<std::string> branch_head(const git::GitChoice& choice, std::string_view repo, std::string_view branch,
                                         const std::vector<std::filesystem::path>& folders);

  // What branch_head answers when that takes no git and no scan: none for an empty
  // branch, or when no clone of `repo` is known and every folder was scanned already.
  // Nothing when git or a scan has to answer. Never blocks on the disk.
  std::optional<std::optional<std::string>> branch_head_without_git(
      std::string_view repo, std::string_view branch, const std::vector<std::filesystem::path>& folders);

  std::optional<LocalClone> find(std::string_view repo_lower);
  // Adds the folder to the scanned set; whether it was new.
  bool mark_scanned(const std::filesystem::path& folder);

  // A repository a scan found, with its remotes.
  struct ScannedRepository {
    std::filesystem::path common_dir;
    std::vector<git::Remote> remotes;
  };

 private:
  void add_scanned(const std::vector<ScannedRepository>& repositories);

  std::mutex clones_mutex_;
  std::map<std::string, LocalClone> clones_;
  std::mutex scanned_mutex_;
  std::set<std::filesystem::path> scanned_;
};

}  // namespace zenip::github
