/*
 * Suggests folders for a new document, makes that document's folder with its first page, and runs
 * the dialog in which the human picks a folder. The suggestions start from the agent tool's
 * settings, keep the git projects with recent session files, and are then sorted, cut short and
 * followed by a place under the home folder. That reading is lenient: a missing setting or a
 * folder that cannot be listed just drops candidates. Creating and choosing are strict and throw
 * Error with a text for the caller. No state is kept here between calls.
 */
#include "server/folders/start_folders.hpp"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <system_error>

#include "app_client/client.hpp"
#include "core/env.hpp"
#include "core/error.hpp"
#include "core/fs.hpp"
#include "core/fs_ops.hpp"
#include "core/home_path.hpp"
#include "core/process.hpp"
#include "core/text.hpp"
#include "render/slug.hpp"
#include "server/api/frame.hpp"
#include "server/folders/portal_dialog.hpp"

namespace zenip::server::api {
namespace {

namespace stdfs = std::filesystem;

constexpr std::size_t offered_projects = 5;
constexpr auto session_window = std::chrono::seconds(2'592'000);  // 30 days

// With `empty_counts` off, a variable set to "" reads as unset. The default keeps "" apart from
// unset, which choose_start_folder needs: there "" means a cancel.
std::optional<std::string> environment(const char* name, bool empty_counts = true) {
  const char* value = std::getenv(name);
  if (value == nullptr || (!empty_counts && *value == '\0')) return std::nullopt;
  return std::string(value);
}

// The agent tool's own folder: CLAUDE_CONFIG_DIR when set and not empty, else ~/.claude.
std::optional<stdfs::path> tool_folder() {
  if (auto dir = environment("CLAUDE_CONFIG_DIR", false)) return stdfs::path(*dir);
  if (auto home = home_path::home_folder()) return *home / ".claude";
  return std::nullopt;
}

// Not always inside tool_folder(): with CLAUDE_CONFIG_DIR=/cfg this is /cfg/.claude.json, but
// without it the file lies in the home folder itself, beside ~/.claude.
std::optional<stdfs::path> tool_settings_file() {
  if (auto dir = environment("CLAUDE_CONFIG_DIR", false)) return stdfs::path(*dir) / ".claude.json";
  if (auto home = home_path::home_folder()) return *home / ".claude.json";
  return std::nullopt;
}

// No file, unreadable text, broken JSON and a `projects` that is no object all end in an empty
// object, so the caller simply sees no projects.
json::object tool_projects() {
  auto file = tool_settings_file();
  if (!file) return {};
  auto text = fs::read_regular_file(*file);
  if (!text) return {};
  json::value settings = json::parse_or_null(*text);
  const auto* projects = settings.is_object() ? settings.as_object().if_contains("projects") : nullptr;
  return projects != nullptr && projects->is_object() ? projects->as_object() : json::object();
}

bool is_folder(const stdfs::path& path) {
  std::error_code error;
  return fs::is_directory(path, error);
}

// The name needs something before its last dot: "a.jsonl" and "a.b.jsonl" count, ".jsonl" does
// not. The ending is compared with its case.
bool is_session_file(const stdfs::path& name) {
  const std::string text = name.filename().string();
  const auto dot = text.rfind('.');
  return dot != std::string::npos && dot != 0 && text.substr(dot + 1) == "jsonl";
}

// The project's session files written since `since`; nothing when its folder cannot be listed.
std::optional<std::uint64_t> recent_sessions(const stdfs::path& tool, const std::string& project,
                                             stdfs::file_time_type since) {
  // The tool's folder for a project is its path with "/" and "." turned into "-": /home/u/my.app
  // becomes -home-u-my-app.
  std::string folder_name = project;
  std::replace(folder_name.begin(), folder_name.end(), '/', '-');
  std::replace(folder_name.begin(), folder_name.end(), '.', '-');
  std::error_code error;
  const auto entries = fs::folder_entries(tool / "projects" / folder_name, error);
  if (error) return std::nullopt;
  std::uint64_t count = 0;
  for (const auto& entry : entries) {
    if (!is_session_file(entry.path())) continue;
    std::error_code time_error;
    auto written = entry.last_write_time(time_error);
    // A file whose time cannot be read is left out of the count and does not spoil the others.
    if (!time_error && written >= since) ++count;
  }
  return count;
}

std::vector<FolderCandidate> project_candidates() {
  std::vector<FolderCandidate> candidates;
  // File times are on the file clock, so the limit is moved onto it before the window is taken
  // off.
  const auto since = std::chrono::file_clock::from_sys(clock::system_now()) - session_window;
  for (const auto& entry : claude_project_paths(tool_projects())) {
    const stdfs::path project(entry.path);
    // `.git` must be a folder: a linked worktree or a submodule, where git puts a file of that
    // name, is passed over.
    if (!is_folder(project / ".git")) continue;
    if (text::from_utf8_lossy(entry.path).find("/.claude/worktrees/") != std::string::npos) continue;
    auto tool = tool_folder();
    if (!tool) continue;
    auto sessions = recent_sessions(*tool, entry.path, since);
    // Both "cannot tell" and "none lately" drop the project, so every candidate pushed below
    // carries a count of at least 1.
    if (!sessions || *sessions == 0) continue;
    candidates.push_back({sessions, project});
  }
  return candidates;
}

constexpr const char* dialog_prompt = "Open a folder of markdown pages in zenip";

// The folder dialog after the portal: zenity's (GTK) chooser, which prints the chosen
// folder and exits with 0; a dismissed dialog exits otherwise.
process::Command folder_dialog() {
  process::Command dialog;
  dialog.argv = {"zenity", "--file-selection", "--directory", std::string("--title=") + dialog_prompt};
  return dialog;
}

// "/a/b//" becomes "/a/b". The last component must not be empty, because open_started_folder names
// the session after the folder's filename().
std::string trailing_slashes_removed(std::string text) {
  // "/" stays "/": the root is a folder too.
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

}  // namespace

std::vector<ProjectPathEntry> claude_project_paths(const json::object& projects) {
  std::vector<ProjectPathEntry> entries;
  entries.reserve(projects.size());
  for (const auto& project : projects) entries.push_back({std::string(project.key()), false});
  return entries;
}

bool compare_suggested_folders(const FolderCandidate& a, const FolderCandidate& b) {
  if (a.sessions.has_value() != b.sessions.has_value()) return a.sessions.has_value();
  // Equal counts fall through to the path, so the order does not hang on the order in the
  // settings. By components a/b comes before a-b/c; as plain strings "-" would sort before "/".
  if (a.sessions && *a.sessions != *b.sessions) return *a.sessions > *b.sessions;
  // std::filesystem::path compares component by component.
  return a.path < b.path;
}

std::string slugify_name(std::string_view name) { return render::text_slug(name); }

std::vector<model::StartPlace> handle_start_places() {
  auto candidates = project_candidates();
  std::stable_sort(candidates.begin(), candidates.end(), compare_suggested_folders);
  // Cut only after sorting, so the projects dropped are the least used ones.
  if (candidates.size() > offered_projects) candidates.resize(offered_projects);
  std::vector<model::StartPlace> places;
  for (const auto& candidate : candidates) {
    places.push_back({candidate.path.string(), home_path::shortened(candidate.path), candidate.sessions, true});
  }
  if (auto home = home_path::home_folder()) {
    // Offered whether or not it exists: handle_start_create makes missing parents. Without a home
    // folder the list holds projects only.
    stdfs::path documents = *home / "Documents" / "zenip";
    places.push_back({documents.string(), home_path::shortened(documents), std::nullopt, false});
  }
  return places;
}

stdfs::path handle_start_create(const std::string& place, const std::string& name) {
  const std::string trimmed(text::trim(name));
  if (trimmed.empty()) throw Error("the document needs a name");
  const std::string slug = slugify_name(trimmed);
  if (slug.empty()) throw Error(trimmed + " gives no file name");
  // A relative place would land under the server's own working folder.
  const stdfs::path folder = absolute_path_param(place);
  // With a `.git` folder in /src/app, the name " Plan " goes to /src/app/docs/plan; without one it
  // goes to /src/app/plan.
  const stdfs::path parent = is_folder(folder / ".git") ? folder / "docs" : folder;
  const stdfs::path target = parent / slug;
  std::error_code error;
  // Anything whose metadata can be read is in the way, a dangling link included.
  if (auto status = fs::symlink_status(target, error); !error && fs::exists(status)) {
    throw Error(target.string() + " exists already");
  }
  fs::create_directories(target, error);
  if (error) throw Error("creating " + target.string(), Error(error.message()));
  const stdfs::path index = target / "index.md";
  // The heading keeps the trimmed name as typed; only the folder carries the slug.
  fs::write_file_atomic(index, "# " + trimmed + "\n\n");
  return target;
}

std::optional<std::string> choose_start_folder() {
  // Comes before the desktop check, so a fixed folder works with desktop actions off. The value is
  // returned as it stands, with no slashes removed.
  if (auto fixed = environment("ZENIP_CHOOSE_FOLDER")) {
    if (fixed->empty()) return std::nullopt;
    return fixed;
  }
  if (app_client::desktop_disabled()) {
    app_client::open_desktop_log("choose folder");
    throw Error("desktop actions are off");
  }
  // The desktop's own chooser first, where the session's bus offers the portal.
  if (auto portal = choose_folder_with_portal(dialog_prompt); portal.outcome != PortalChoice::Outcome::absent) {
    if (portal.outcome == PortalChoice::Outcome::cancelled) return std::nullopt;
    return trailing_slashes_removed(std::move(portal.folder));
  }
  const process::Command dialog = folder_dialog();
  process::Result result;
  try {
    result = process::run(dialog);
  } catch (const Error& failure) {
    throw Error("starting " + dialog.argv.front(), failure);
  }
  // A dialog that could not be started has thrown above; one that ran and did not succeed counts
  // as a cancel.
  if (!result.success()) return std::nullopt;
  std::string chosen(text::trim(text::from_utf8_lossy(result.stdout_text)));
  if (chosen.empty()) throw Error("the dialog gave no folder");
  return trailing_slashes_removed(std::move(chosen));
}

}  // namespace zenip::server::api
