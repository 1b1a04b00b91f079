#pragma once
// Editors as Linux installs them: a command on PATH (`code`, `idea`, `zed`, ...) or a
// freedesktop.org `.desktop` entry in the applications folders of XDG_DATA_HOME and
// XDG_DATA_DIRS, each opened at a line with that editor's own arguments, and its icon
// from the hicolor icon theme (or the entry's own picture). The macOS bundles of
// ide.hpp are not read here; this is what the same editors are.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zenip::ide {

// How an editor is told the line to open a file at.
enum class LineForm {
  goto_flag,    // ROOT -g FILE:LINE  (VS Code and its kin)
  line_flag,    // ROOT --line N FILE (the JetBrains IDEs)
  path_suffix,  // ROOT FILE:LINE     (Zed)
};

struct LinuxEditor {
  std::string_view bundle;                    // the row of known_editors() it belongs to
  std::vector<std::string_view> commands;     // looked for on PATH, in order
  std::vector<std::string_view> desktop_ids;  // `.desktop` entries, in order
  LineForm form;
};

// Every known editor's Linux form.
const std::vector<LinuxEditor>& linux_editors();
const LinuxEditor* linux_editor_of_bundle(std::string_view bundle);

// The editor's program: the first of its commands on PATH, else the first of its
// desktop entries that can be found (the entry's path). Nothing when neither is there.
std::optional<std::filesystem::path> find_linux_editor(const LinuxEditor& editor);

struct DesktopEntry {
  std::vector<std::string> exec;  // Exec= split into words, field codes (%f, %U, ...) dropped
  std::optional<std::string> icon;
  std::string name;       // Name= as written, not one of its translations
  bool terminal = false;  // Terminal=true: it runs inside a terminal, it is none itself
  bool hidden = false;    // Hidden=true: the entry counts as deleted
};
// The `[Desktop Entry]` group of a `.desktop` file; nothing when it cannot be read or
// has no Exec.
std::optional<DesktopEntry> read_desktop_entry(const std::filesystem::path& file);
bool is_desktop_entry(const std::filesystem::path& path);
// The applications folders in the order an entry of one name is looked for: that of
// XDG_DATA_HOME (else ~/.local/share), then those of XDG_DATA_DIRS (else /usr/local/share
// and /usr/share).
std::vector<std::filesystem::path> application_folders();

// The program words that start an installed editor `app` (a program, or a desktop
// entry's Exec); nothing when neither.
std::optional<std::vector<std::string>> linux_program_words(const std::filesystem::path& app);

// The form for an editor: its bundle's row, else by the program's file name (a known
// command, a known desktop entry), else the JetBrains form.
LineForm line_form_of(const std::optional<std::string>& bundle, const std::filesystem::path& app);

// The editor's icon as "data:image/png;base64,...": a desktop entry's Icon= (a PNG
// path, or a name in the icon theme), else the editor's own entries' icons, else its
// command names as icon names. Nothing when no PNG is found.
std::optional<std::string> linux_editor_icon(const std::optional<std::string>& bundle,
                                             const std::filesystem::path& app);

}  // namespace zenip::ide
