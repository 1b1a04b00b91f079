#pragma once
// Editors: which editor opens a project's files (by the project's kind and the
// settings' wishes), where its application lies, its icon for the web pages, and the
// command that opens a file in it at a line.
//
// An editor is its command on PATH or its `.desktop` entry, opened with its own
// arguments, its icon from the icon theme (linux_editors.hpp). The other platform's
// application bundles are not read here: none is found, none gives a property list
// or an icon, and one named in the settings fails to start as a missing program does.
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
#include "model/documents/peek.hpp"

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
// a program or a `.desktop` entry ("~/" expanded; without a home the rest alone).
EditorChoice resolve_editor(std::string_view text);

// The editor for a project kind: the settings' wish for the kind, the default (not
// for rust, maven, gradle, python and android), then the kind's own list; the first
// that is installed. Never fails.
EditorInfo editor_info(const integrations::AppLookup& lookup, std::string_view kind,
                       const config::EditorsConfig& editors);

// The installed editor with this bundle identifier: the known editor's Linux command
// or desktop entry; nothing for any other identifier.
std::optional<std::filesystem::path> find_app(const integrations::AppLookup& lookup, std::string_view bundle);

// The command that opens `file` of the project at `root` (at `line`), run in the
// root: a Linux program or desktop entry with the editor's own line arguments; for VS
// Code's bundle the `code` on PATH (else the one inside the bundle). Fails with
// "<name> is not installed" when the editor has no application, and for any other
// bundle with "starting open" over "open: command not found", starting nothing.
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
