#pragma once
// Which project a file or folder belongs to: the project's root folder and its kind
// (rust, gradle, android, node, python, go, maven, a kind named in the settings, or
// other). Only reads files; keeps nothing between calls.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/records.hpp"

namespace zenip::project {

struct Project {
  std::filesystem::path root;
  std::string kind;
  bool operator==(const Project&) const = default;
};

// Whether `path`'s components begin with all of `prefix`'s (a folder starts with
// itself and with each of its ancestors).
bool path_starts_with(const std::filesystem::path& path, const std::filesystem::path& prefix);

// The folders from a starting folder upwards, nearest first, with a read cache
// shared by every kind that looks at them (each file is read at most once).
class FolderChain {
 public:
  explicit FolderChain(std::vector<std::filesystem::path> folders) : folders_(std::move(folders)) {}
  const std::vector<std::filesystem::path>& folders() const { return folders_; }

  // The nearest / outermost folder holding `name` as a file (a link to a folder
  // does not count).
  std::optional<std::filesystem::path> first_existing_file(std::string_view name) const;
  std::optional<std::filesystem::path> last_existing_file(std::string_view name) const;
  // The nearest / outermost folder whose `name` can be read and contains `text`.
  std::optional<std::filesystem::path> nearest_containing(std::string_view name, std::string_view text) const;
  std::optional<std::filesystem::path> outermost_containing(std::string_view name, std::string_view text) const;
  // The file's bytes, or nothing when it cannot be read (remembered, not retried).
  const std::optional<std::string>& read_cached(const std::filesystem::path& file) const;

 private:
  bool contains(const std::filesystem::path& folder, std::string_view name, std::string_view text) const;
  std::vector<std::filesystem::path> folders_;
  mutable std::map<std::filesystem::path, std::optional<std::string>> cache_;
};

// From the path (when it is a folder, not a link to one) or its parent upwards, up
// to `stop` or the first folder that has a ".git" entry, or the top.
FolderChain folder_chain(const std::filesystem::path& path, const std::optional<std::filesystem::path>& stop);

enum class BuiltinKind { rust, gradle, node, python, go, maven };

struct ProjectKind {
  std::string name;
  std::optional<BuiltinKind> builtin;  // else `rule`
  config::Rule rule;
  std::optional<Project> detect(const FolderChain& chain) const;
};

// The six built-in kinds, each settings rule in the place of the kind of its name or
// appended.
std::vector<ProjectKind> project_kinds(const std::optional<config::ProjectsConfig>& projects);
// The same with the rules of config.toml (read anew); a file that cannot be loaded
// is logged and costs only the rules.
std::vector<ProjectKind> load_project();

// The answer with the outermost root wins; for the same root, the earlier kind.
std::optional<Project> best_project(const std::vector<ProjectKind>& kinds, const FolderChain& chain);
// The winner, or the chain's last folder with the kind "other". Never fails.
Project project_root_of(const std::vector<ProjectKind>& kinds, const std::filesystem::path& path);

// Whether a Gradle build file configures an Android module.
bool has_android_marker(std::string_view text);

// pyproject.toml or setup.py: the deeper one when both exist at or below the other.
std::optional<Project> detect_python_project(const FolderChain& chain);

}  // namespace zenip::project
