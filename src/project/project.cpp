/*
 * Finds the project a path belongs to. `folder_chain` lists the folders from the path upwards,
 * nearest first, and each kind's detector looks along that chain for its marker files and names
 * one folder of it as root. `best_project` then takes the deepest root, and the order of the kinds
 * settles ties. File texts are read through the chain's cache, so detectors that look into the
 * same file share one read.
 */
#include "project/project.hpp"

#include <algorithm>

#include "core/error.hpp"
#include "core/fs.hpp"
#include "core/fs_ops.hpp"
#include "core/log.hpp"
#include "settings/settings.hpp"

namespace zenip::project {
namespace {

namespace stdfs = std::filesystem;

bool holds_file(const stdfs::path& folder, std::string_view name) {
  std::error_code error;
  return fs::is_regular_file(folder / name, error);
}

// None ends the climb: `/` is its own parent, and a bare relative name such as `a` has an empty
// one.
std::optional<stdfs::path> parent_of(const stdfs::path& path) {
  stdfs::path parent = path.parent_path();
  if (parent.empty() || parent == path) return std::nullopt;
  return parent;
}

// Of two candidate roots, the one that lies at or below the other.
std::optional<stdfs::path> deeper(const std::optional<stdfs::path>& first, const std::optional<stdfs::path>& second) {
  // With neither given the result is none; when both are the same folder either answer is right,
  // and `first` is returned.
  if (!first) return second;
  if (!second) return first;
  return path_starts_with(*first, *second) ? first : second;
}

std::optional<Project> as_project(const std::optional<stdfs::path>& root, std::string kind) {
  if (!root) return std::nullopt;
  return Project{*root, std::move(kind)};
}

// A workspace manifest wins over a nearer crate: with `[workspace]` in /r/Cargo.toml, a path in
// /r/a gives /r even if /r/a has its own Cargo.toml. Without one the nearest Cargo.toml decides.
std::optional<Project> detect_rust(const FolderChain& chain) {
  auto root = chain.outermost_containing("Cargo.toml", "[workspace]");
  if (!root) root = chain.first_existing_file("Cargo.toml");
  return as_project(root, "rust");
}

bool android_in(const FolderChain& chain, const stdfs::path& folder) {
  for (std::string_view name : {"build.gradle.kts", "build.gradle"}) {
    const auto& text = chain.read_cached(folder / name);
    if (text && has_android_marker(*text)) return true;
  }
  return false;
}

bool is_android(const FolderChain& chain, const stdfs::path& root) {
  for (const auto& folder : chain.folders()) {
    // Folders of the chain above the root are passed over: their build files belong to something
    // else.
    if (path_starts_with(folder, root) && android_in(chain, folder)) return true;
  }
  std::error_code error;
  // The root's direct subfolders are looked at too, because the marker may be in a module beside
  // the path: for a path in /r/lib, /r/app/build.gradle makes /r an android project. Deeper
  // modules count only when the chain runs through them.
  for (const auto& entry : fs::folder_entries(root, error)) {
    std::error_code type_error;
    if (entry.is_directory(type_error) && android_in(chain, entry.path())) return true;
  }
  return false;
}

// The nearest settings file of either spelling sets the root; the build files only decide between
// the two kind names.
std::optional<Project> detect_gradle(const FolderChain& chain) {
  auto root = deeper(chain.first_existing_file("settings.gradle.kts"), chain.first_existing_file("settings.gradle"));
  if (!root) return std::nullopt;
  return Project{*root, is_android(chain, *root) ? "android" : "gradle"};
}

std::optional<Project> detect_node(const FolderChain& chain) {
  auto workspaces = chain.outermost_containing("package.json", "\"workspaces\"");
  auto pnpm = chain.last_existing_file("pnpm-workspace.yaml");
  if (!workspaces && !pnpm) return as_project(chain.first_existing_file("package.json"), "node");
  // Of two workspace roots the outer one is taken, the opposite of `deeper`: /r/web with
  // workspaces and /r with the pnpm file give /r.
  if (workspaces && pnpm) return as_project(path_starts_with(*workspaces, *pnpm) ? pnpm : workspaces, "node");
  return as_project(workspaces ? workspaces : pnpm, "node");
}

// The outermost go.work comes before any go.mod; without one the nearest module is the root.
std::optional<Project> detect_go(const FolderChain& chain) {
  auto root = chain.last_existing_file("go.work");
  if (!root) root = chain.first_existing_file("go.mod");
  return as_project(root, "go");
}

std::optional<Project> detect_rule(const config::Rule& rule, const FolderChain& chain) {
  bool outermost = rule.root == config::RootChoice::outermost;
  std::optional<stdfs::path> root;
  // An empty `contains` is treated like a missing one: the marker file's presence alone decides.
  if (rule.contains && !rule.contains->empty()) {
    root = outermost ? chain.outermost_containing(rule.marker, *rule.contains)
                     : chain.nearest_containing(rule.marker, *rule.contains);
  } else {
    root = outermost ? chain.last_existing_file(rule.marker) : chain.first_existing_file(rule.marker);
  }
  return as_project(root, rule.kind);
}

ProjectKind builtin(std::string name, BuiltinKind kind) { return ProjectKind{std::move(name), kind, {}}; }

}  // namespace

// Compares whole path components, not characters: /a/bc does not start with /a/b, while /a/b/c
// does. A path starts with itself, so callers that need "strictly below" must also compare for
// inequality.
bool path_starts_with(const stdfs::path& path, const stdfs::path& prefix) {
  auto p = path.begin();
  for (auto q = prefix.begin(); q != prefix.end(); ++q, ++p) {
    if (p == path.end() || *p != *q) return false;
  }
  return true;
}

std::optional<stdfs::path> FolderChain::first_existing_file(std::string_view name) const {
  for (const auto& folder : folders_) {
    if (holds_file(folder, name)) return folder;
  }
  return std::nullopt;
}

// Walks from the far end of the chain, so the outermost folder with the file is found first.
std::optional<stdfs::path> FolderChain::last_existing_file(std::string_view name) const {
  for (auto it = folders_.rbegin(); it != folders_.rend(); ++it) {
    if (holds_file(*it, name)) return *it;
  }
  return std::nullopt;
}

// A file that could not be read counts as not containing the text.
bool FolderChain::contains(const stdfs::path& folder, std::string_view name, std::string_view text) const {
  const auto& bytes = read_cached(folder / name);
  return bytes && bytes->find(text) != std::string::npos;
}

std::optional<stdfs::path> FolderChain::nearest_containing(std::string_view name, std::string_view text) const {
  for (const auto& folder : folders_) {
    if (contains(folder, name, text)) return folder;
  }
  return std::nullopt;
}

std::optional<stdfs::path> FolderChain::outermost_containing(std::string_view name, std::string_view text) const {
  for (auto it = folders_.rbegin(); it != folders_.rend(); ++it) {
    // The file check comes first so that a folder without the file is neither read nor given a
    // cache entry.
    if (holds_file(*it, name) && contains(*it, name, text)) return *it;
  }
  return std::nullopt;
}

// A failed read is cached as none and not tried again. A file that changes later keeps its first
// text for as long as this chain is used.
const std::optional<std::string>& FolderChain::read_cached(const stdfs::path& file) const {
  auto found = cache_.find(file);
  if (found != cache_.end()) return found->second;
  return cache_.emplace(file, fs::read_regular_file(file)).first->second;
}

FolderChain folder_chain(const stdfs::path& path, const std::optional<stdfs::path>& stop) {
  std::error_code error;
  stdfs::path current = path;
  // The link itself is looked at, not its target: a symlink to a folder counts as a non-folder,
  // and the climb starts at the folder that holds it.
  if (!fs::is_directory(fs::symlink_status(path, error))) current = parent_of(path).value_or(path);
  std::vector<stdfs::path> folders;
  while (true) {
    // Added before the stop checks, so the chain is never empty and the folder that ends it is
    // part of it. `project_root_of` relies on this when it takes the last folder.
    folders.push_back(current);
    if (stop && current == *stop) break;
    // Existence is enough here: a `.git` file ends the climb just as a `.git` folder does.
    if (fs::exists(fs::symlink_status(current / ".git", error))) break;
    auto parent = parent_of(current);
    if (!parent) break;
    current = *parent;
  }
  return FolderChain(std::move(folders));
}

std::optional<Project> ProjectKind::detect(const FolderChain& chain) const {
  if (!builtin) return detect_rule(rule, chain);
  switch (*builtin) {
    case BuiltinKind::rust: return detect_rust(chain);
    case BuiltinKind::gradle: return detect_gradle(chain);
    case BuiltinKind::node: return detect_node(chain);
    case BuiltinKind::python: return detect_python_project(chain);
    case BuiltinKind::go: return detect_go(chain);
    // The outermost pom.xml is the root, so a module's own file gives way to one above it.
    case BuiltinKind::maven: return as_project(chain.last_existing_file("pom.xml"), "maven");
  }
  return std::nullopt;
}

// The order of the list matters, since the earlier kind wins when two find the same root.
std::vector<ProjectKind> project_kinds(const std::optional<config::ProjectsConfig>& projects) {
  std::vector<ProjectKind> kinds{
      builtin("rust", BuiltinKind::rust), builtin("gradle", BuiltinKind::gradle),
      builtin("node", BuiltinKind::node), builtin("python", BuiltinKind::python),
      builtin("go", BuiltinKind::go),     builtin("maven", BuiltinKind::maven),
  };
  if (!projects) return kinds;
  for (const config::Rule& rule : projects->rules) {
    ProjectKind kind{rule.kind, std::nullopt, rule};
    // A rule named like a kind already listed replaces it in place and keeps its rank; this also
    // holds for two rules of one name, where the later one stays. Other rules go to the end.
    auto same = std::find_if(kinds.begin(), kinds.end(), [&](const ProjectKind& k) { return k.name == rule.kind; });
    if (same != kinds.end()) {
      *same = std::move(kind);
    } else {
      kinds.push_back(std::move(kind));
    }
  }
  return kinds;
}

// Any failure to load the settings is logged and leaves the built-in kinds alone, so detection
// still works.
std::vector<ProjectKind> load_project() {
  try {
    return project_kinds(settings::load_config().projects);
  } catch (...) {
    log::warn("zenip::project", "{}", current_error().message());
    return project_kinds(std::nullopt);
  }
}

std::optional<Project> best_project(const std::vector<ProjectKind>& kinds, const FolderChain& chain) {
  std::optional<Project> best;
  for (const ProjectKind& kind : kinds) {
    auto found = kind.detect(chain);
    if (!found) continue;
    // Only a strictly deeper root replaces the best so far. With Cargo.toml and package.json both
    // in /r, rust stays ahead of node; with package.json in /r/web instead, node wins for paths in
    // there.
    if (!best || (path_starts_with(best->root, found->root) && best->root != found->root)) best = std::move(found);
  }
  return best;
}

Project project_root_of(const std::vector<ProjectKind>& kinds, const stdfs::path& path) {
  FolderChain chain = folder_chain(path, std::nullopt);
  if (auto best = best_project(kinds, chain)) return *best;
  // No kind matched: the root is where the climb ended, the folder with `.git` or else the topmost
  // one.
  return Project{chain.folders().back(), "other"};
}

bool has_android_marker(std::string_view text) {
  if (text.find("com.android.") != std::string_view::npos || text.find("plugins.android.") != std::string_view::npos) {
    return true;
  }
  std::size_t start = 0;
  // `start` may equal the size after a final line feed; that gives one empty last line, and the
  // missing feed then ends the loop.
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    std::string_view line = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (line.ends_with('\r')) line.remove_suffix(1);
    std::size_t first = line.find_first_not_of(" \t\f\v\r");
    if (first != std::string_view::npos) line.remove_prefix(first);
    // Tested at the start of the line after its indentation, so `// android {` does not count.
    if (line.starts_with("android {") || line.starts_with("android{")) return true;
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return false;
}

std::optional<Project> detect_python_project(const FolderChain& chain) {
  auto pyproject = chain.first_existing_file("pyproject.toml");
  auto setup = chain.first_existing_file("setup.py");
  // Here the deeper of the two files wins, unlike the two workspace files of node: setup.py in /r
  // and pyproject.toml in /r/lib give /r/lib.
  if (pyproject && setup) return as_project(path_starts_with(*pyproject, *setup) ? pyproject : setup, "python");
  return as_project(pyproject ? pyproject : setup, "python");
}

}  // namespace zenip::project
