#pragma once
// Editors: which editor opens a project's files (by the project's kind and the
// settings' wishes), where its application lies, its icon for the web pages, and the
// command that opens a file in it at a line.
//
// On Linux an editor is its command on PATH or its `.desktop` entry, opened with its
// own arguments, its icon from the icon theme (linux_editors.hpp). Applications in the
// folders of ZENIP_APP_DIRS, or found through mdfind, follow the macOS conventions
// (bundles described by Info.plist read with plutil, icons made with sips, started
// with open); where those programs are missing nothing is found that way.
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "config/records.hpp"
#include "core/json.hpp"
#include "core/process.hpp"
#include "integrations/find_program.hpp"
#include "model/peek.hpp"

namespace zenip::ide {

struct EditorRow {
  std::string_view name;
  std::string_view bundle;
};
const std::array<EditorRow, 13>& known_editors();
// The first rows of that table: the IDEs of the JetBrains family (with Android Studio).
std::span<const EditorRow> jetbrains_editors();
inline constexpr std::string_view vscode_bundle = "com.microsoft.VSCode";

// The editors offered for a project kind, in order.
std::vector<std::string_view> preferred_editors(std::string_view kind);

struct EditorChoice {
  std::string name;
  std::optional<std::string> bundle;
  std::optional<std::filesystem::path> app;
  bool operator==(const EditorChoice&) const = default;
};

struct EditorInfo {
  std::string name;
  std::optional<std::string> bundle;
  std::optional<std::filesystem::path> app;
  std::optional<std::string> instead_of;
  std::optional<std::string> icon;  // data:image/png;base64,...
};
// The record the pages get: the application's path as UTF-8 text.
model::EditorEntry editor_entry(const EditorInfo& info);

// An editor's name (any ASCII case; "code" and "Visual Studio Code" mean VS Code), its
// Linux command ("idea", "codium"), a bundle identifier, or the path of an application,
// a program or a `.desktop` entry ("~/" expanded).
EditorChoice resolve_editor(std::string_view text);

// The editor for a project kind: the settings' wish for the kind, the default (not
// for rust, maven, gradle, python and android), then the kind's own list; the first
// that is installed. Never fails.
EditorInfo editor_info(const integrations::AppLookup& lookup, std::string_view kind,
                       const config::EditorsConfig& editors);

// An installed application with this bundle identifier: in the folders of the lookup
// when it has some (the first by path); else the known editor's Linux command or
// desktop entry; else what mdfind finds.
std::optional<std::filesystem::path> find_app(const integrations::AppLookup& lookup, std::string_view bundle);

struct InfoPlist {
  std::optional<std::string> bundle;  // CFBundleIdentifier
  std::optional<std::string> icon;    // CFBundleIconFile
};
std::optional<InfoPlist> read_info_plist(const std::filesystem::path& app);

// The command that opens `file` of the project at `root` (at `line`), run in the
// root: a Linux program or desktop entry with the editor's own line arguments, else the
// macOS forms. Fails with "<name> is not installed" when the editor has no application.
process::Command editor_open_command(const EditorInfo& info, const std::filesystem::path& root,
                                     const std::filesystem::path& file, std::optional<std::uint64_t> line);

// Opens the file in the editor: runs editor_open_command with run_checked, except a
// JetBrains launcher on Linux, which runs the whole IDE when none runs yet: that one is
// started on its own (its start failing is the failure) and left running.
void open_in_editor(const EditorInfo& info, const std::filesystem::path& root, const std::filesystem::path& file,
                    std::optional<std::uint64_t> line);

// Runs a command to its end. Fails with "starting <program>" over the start failure,
// or "<program> failed: <its trimmed standard error>" for an exit code other than 0.
process::Result run_checked(const process::Command& command);

}  // namespace zenip::ide
