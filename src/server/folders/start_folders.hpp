#pragma once
// The folders the start page suggests: the projects in which Claude Code was used
// most in the last 30 days (from the `projects` object of its `.claude.json`), in a
// fixed order, then the tour folder.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/json.hpp"

namespace zenip::server::api {

struct ProjectPathEntry {
  std::string path;
  bool flag = false;  // off for paths taken from `.claude.json`
  bool operator==(const ProjectPathEntry&) const = default;
};

// The keys of `projects`, in the object's order.
std::vector<ProjectPathEntry> claude_project_paths(const json::object& projects);

struct FolderCandidate {
  std::optional<std::uint64_t> sessions;  // Claude Code sessions in the last 30 days
  std::filesystem::path path;
};

// Candidates with a count first, larger counts first; then by path, compared
// component by component (a/b before a-b/c).
bool compare_suggested_folders(const FolderCandidate& a, const FolderCandidate& b);

}  // namespace zenip::server::api
