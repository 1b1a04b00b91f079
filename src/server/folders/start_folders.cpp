#include "server/folders/start_folders.hpp"

namespace zenip::server::api {

std::vector<ProjectPathEntry> claude_project_paths(const json::object& projects) {
  std::vector<ProjectPathEntry> entries;
  entries.reserve(projects.size());
  for (const auto& project : projects) entries.push_back({std::string(project.key()), false});
  return entries;
}

bool compare_suggested_folders(const FolderCandidate& a, const FolderCandidate& b) {
  if (a.sessions.has_value() != b.sessions.has_value()) return a.sessions.has_value();
  if (a.sessions && *a.sessions != *b.sessions) return *a.sessions > *b.sessions;
  // std::filesystem::path compares component by component.
  return a.path < b.path;
}

}  // namespace zenip::server::api
