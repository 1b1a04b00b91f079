#pragma once
// Which project a peek looks into. Every path a peek method gets must be absolute; it
// is normalized (links resolved when it exists, else "." and ".." cleared) and must lie
// inside a project the server knows: a folder a message points into, a repository
// opened through a branch link, or the same folder in another worktree of such a
// repository.
#include <filesystem>

#include "project/project.hpp"

namespace zenip::server {
class ServerState;
}

namespace zenip::server::peek {

// Fails with "{} is relative. The server needs an absolute path; the zenip CLI
// resolves relative paths against the directory it runs in".
std::filesystem::path checked_path(const std::filesystem::path& given);

// The project of `root` (checked and normalized here); `path` (normalized) must lie
// inside it. Fails with "{} is no project a message or a review points into" or "{}
// lies outside the project {}".
project::Project resolve_peek_project(ServerState& state, const std::filesystem::path& root,
                                      const std::filesystem::path& path);

// The path relative to the root ("" for the root itself); none outside it.
std::optional<std::filesystem::path> relative_inside(const std::filesystem::path& path,
                                                     const std::filesystem::path& root);

}  // namespace zenip::server::peek
