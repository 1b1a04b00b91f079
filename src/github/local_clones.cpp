/*
 * Answers which commit a local clone holds for a branch on GitHub. branch_head looks the
 * repository up in a table; on a miss it scans the folders not scanned before, stores what their
 * remotes point at and looks again, then lets git resolve the remote-tracking ref.
 * branch_head_without_git gives the answer only where the two tables settle it alone. clones_ and
 * scanned_ each have their own mutex, and errors from git are caught here and become none.
 */
#include "github/local_clones.hpp"

#include <map>
#include <mutex>
#include <set>
#include <system_error>

#include "core/error.hpp"
#include "core/fs_ops.hpp"
#include "core/text.hpp"
#include "git/choice.hpp"
#include "git/queries.hpp"
#include "github/pull_ref.hpp"

namespace zenip::github {
namespace {

namespace stdfs = std::filesystem;

// Keeps the order of `folders`, which matters because add_scanned lets the first clone of a
// repository win. Works without a lock, as git runs here.
std::vector<LocalClones::ScannedRepository> scan_folders(const git::GitChoice& choice,
                                                         const std::vector<stdfs::path>& folders) {
  std::vector<LocalClones::ScannedRepository> found;
  for (const auto& folder : folders) {
    try {
      auto repository = git::repository_folders(choice, folder);
      LocalClones::ScannedRepository scanned{repository.common_dir, {}};
      try {
        scanned.remotes = git::remotes(choice, repository.common_dir);
      } catch (const Error&) {
        // No remotes readable: the clone names no repository.
      }
      found.push_back(std::move(scanned));
    } catch (const Error&) {
      // No repository here, or git missing: the folder adds nothing.
    }
  }
  return found;
}

bool folder_is_directory(const stdfs::path& path) {
  std::error_code error;
  return fs::is_directory(path, error);
}

}  // namespace

std::optional<std::string> github_repository_of_url(std::string_view url) {
  const std::string host(web_host);
  std::string_view rest;
  const std::string ssh = "git@" + host + ":";
  if (url.starts_with(ssh)) {
    rest = url.substr(ssh.size());
  } else {
    const auto scheme = url.find("://");
    if (scheme == std::string_view::npos) return std::nullopt;
    rest = url.substr(scheme + 3);
    if (auto at = rest.rfind('@'); at != std::string_view::npos) rest = rest.substr(at + 1);
    if (rest.starts_with(host + "/")) {
      rest = rest.substr(host.size() + 1);
    } else if (rest.starts_with(host + ":443/")) {
      // 5 is the length of ":443/".
      rest = rest.substr(host.size() + 5);
    } else {
      return std::nullopt;
    }
  }
  while (rest.ends_with('/')) rest.remove_suffix(1);
  if (rest.size() >= 4 && rest.ends_with(".git")) rest.remove_suffix(4);
  const auto slash = rest.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  const auto owner = rest.substr(0, slash);
  const auto name = rest.substr(slash + 1);
  if (!is_github_name(owner) || !is_github_name(name)) return std::nullopt;
  return text::ascii_lowered(rest);
}

void LocalClones::add_scanned(const std::vector<ScannedRepository>& repositories) {
  std::lock_guard lock(clones_mutex_);
  for (const auto& repository : repositories) {
    for (const auto& remote : repository.remotes) {
      if (auto name = github_repository_of_url(remote.url)) {
        // try_emplace leaves an entry that is already there, so a later clone or a second remote
        // of the same repository changes nothing.
        clones_.try_emplace(*name, LocalClone{repository.common_dir, remote.name});
      }
    }
  }
}

// Gives a copy, which stays usable after the lock is released even when another thread erases the
// entry.
std::optional<LocalClone> LocalClones::find(std::string_view repo_lower) {
  std::lock_guard lock(clones_mutex_);
  auto found = clones_.find(std::string(repo_lower));
  if (found == clones_.end()) return std::nullopt;
  return found->second;
}

bool LocalClones::mark_scanned(const stdfs::path& folder) {
  std::lock_guard lock(scanned_mutex_);
  return scanned_.insert(folder).second;
}

std::optional<std::string> LocalClones::branch_head(const git::GitChoice& choice, std::string_view repo,
                                                    std::string_view branch, const std::vector<stdfs::path>& folders) {
  if (branch.empty()) return std::nullopt;
  const auto key = text::ascii_lowered(repo);
  auto clone = find(key);
  if (!clone) {
    std::vector<stdfs::path> fresh;
    // mark_scanned is true for one caller only, so two threads with the same folders do not both
    // scan them.
    for (const auto& folder : folders) {
      if (mark_scanned(folder)) fresh.push_back(folder);
    }
    if (!fresh.empty()) add_scanned(scan_folders(choice, fresh));
    clone = find(key);
    if (!clone) return std::nullopt;
  }
  const std::string ref = "refs/remotes/" + clone->remote + "/" + std::string(branch);
  try {
    return git::resolve_commit(choice, clone->folder, ref);
  } catch (const Error&) {
    // Unknown ref or failed git: look whether the clone is still there.
  }
  // Looked at only after git failed, so a successful answer costs no extra disk access. A missing
  // branch leaves the clone in the table; only a vanished folder removes it. The folders stay
  // marked as scanned, so only one not seen before can bring the repository back.
  if (!folder_is_directory(clone->folder)) {
    std::lock_guard lock(clones_mutex_);
    clones_.erase(key);
  }
  return std::nullopt;
}

std::optional<std::optional<std::string>> LocalClones::branch_head_without_git(std::string_view repo,
                                                                               std::string_view branch,
                                                                               const std::vector<stdfs::path>& folders) {
  // Returning `none` fills the outer optional with an empty inner one, meaning the answer is known
  // to be none. Returning std::nullopt leaves the outer one empty, meaning git or a scan has to
  // answer. The two are not interchangeable.
  const std::optional<std::string> none;
  if (branch.empty()) return none;
  // For a known clone only git can tell the commit, so this is no final answer.
  if (find(text::ascii_lowered(repo))) return std::nullopt;
  std::lock_guard lock(scanned_mutex_);
  for (const auto& folder : folders) {
    if (!scanned_.contains(folder)) return std::nullopt;
  }
  return none;
}

}  // namespace zenip::github
