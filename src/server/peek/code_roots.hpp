#pragma once
// Which folders of code the server already knows, and as which kind of project: the
// roots that messages' file references name, the worktrees of reviews, and the
// repositories the human opened through branch links (kept in memory for the server's life, under a lock of its own).
#include <filesystem>
#include <mutex>
#include <optional>
#include <set>

#include "project/project.hpp"

namespace zenip::server {
class ServerState;
}

namespace zenip::server::peek {

// The repositories opened through links: one set per server (its Features).
struct OpenedRepositories {
  std::mutex mutex;
  std::set<std::filesystem::path> tops;
};

// Adds a repository's top folder to the repositories opened through links.
void remember_opened_repository(ServerState& state, const std::filesystem::path& top);

// The code root a folder is known as: the first file reference (in store order, first
// messages before their replies) whose root is the folder, with its kind (when that root
// is gone: the project of the referenced file); else, when the folder is the worktree
// of a review the server keeps, or a repository opened through a link, the folder with
// the kind of the configured project that recognises it, or "other"; else none. Takes
// the state lock briefly, then the reviews' lock, never both.
std::optional<project::Project> code_root_of(ServerState& state, const std::filesystem::path& folder);

}  // namespace zenip::server::peek
