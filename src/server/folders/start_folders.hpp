#pragma once
// The start page's folders: the places it suggests for a new document (the projects in
// which Claude Code was used most in the last 30 days, from the `projects` object of
// its `.claude.json`, then ~/Documents/zenip), the new document's folder with its
// first page, and the folder the human picks in the system's dialog.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.hpp"
#include "model/documents/start.hpp"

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

// The places to offer: at most five git projects with the agent tool's sessions of
// the last 30 days, most sessions first, then HOME/Documents/zenip. Never fails: what
// cannot be read only leaves candidates out.
std::vector<model::StartPlace> handle_start_places();

// Makes the new document's folder: the slug of the trimmed name in `place` (in its
// docs/ when `place` is a git repository), with index.md holding "# <name>" and an
// empty line. Gives the folder. Fails with "the document needs a name", "<name> gives no
// file name", "<path> exists already", "creating <path>: …", "writing <path>: …", or
// for a relative place "<place> is relative. The server needs an absolute path; …".
std::filesystem::path handle_start_create(const std::string& place, const std::string& name);

// The folder the human picked, or nothing when cancelled: ZENIP_CHOOSE_FOLDER when set
// ("" is a cancel); else the desktop portal's folder chooser where the session bus
// offers it, else `zenity`'s. Fails with "desktop actions are off", "starting zenity:
// …" or "the dialog gave no folder". Blocking.
std::optional<std::string> choose_start_folder();

// The folder's name as a session name: lower case, letters and digits kept, every run
// of other characters one "-", none at either end.
std::string slugify_name(std::string_view name);

}  // namespace zenip::server::api
