/*
 * Chooses the editor for a project, finds it on the machine and starts it on a file. editor_info
 * builds a list of candidates from the settings and the kind's own order and takes the first that
 * is installed; editor_open_command turns that record into a program with arguments, and
 * open_in_editor runs it. The bundle identifier joins known_editors to the table of linux_editors,
 * so a row in one needs its match in the other. Both tables are static, so pointers into them stay
 * valid.
 */
#include "ide/ide.hpp"

#include <algorithm>
#include <cstdlib>
#include <sys/wait.h>
#include <thread>

#include "core/error.hpp"
#include "core/fs_ops.hpp"
#include "core/home_path.hpp"
#include "core/text.hpp"
#include "ide/linux_editors.hpp"

namespace zenip::ide {
namespace {

namespace stdfs = std::filesystem;

bool equals_ascii_case(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    auto lower = [](char c) { return text::ascii_lower(c); };
    return lower(x) == lower(y);
  });
}

const EditorRow* editor_of_bundle(std::string_view bundle) {
  for (const EditorRow& row : known_editors()) {
    if (row.bundle == bundle) return &row;
  }
  return nullptr;
}

const EditorRow* editor_named(std::string_view name) {
  for (const EditorRow& row : known_editors()) {
    if (row.name == name) return &row;
  }
  return nullptr;
}

EditorChoice row_choice(const EditorRow& row) {
  return EditorChoice{std::string(row.name), std::string(row.bundle), std::nullopt};
}

// For these kinds candidates() skips the default editor, so a default of Zed does not displace
// RustRover for rust. They match the branches of preferred_editors; a kind added there and not
// here would get the default ahead of its own list.
bool kind_has_own_list(std::string_view kind) {
  return kind == "rust" || kind == "maven" || kind == "gradle" || kind == "python" || kind == "android";
}

// Runs from the strongest wish to the weakest and may repeat an editor: with a default of Zed, a
// kind without its own list gets Zed, VS Code, IntelliJ IDEA, VSCodium, Cursor, Zed.
// preferred_editors adds names for any kind, so the list is not empty, and editor_info relies on
// that when it takes front().
std::vector<EditorChoice> candidates(std::string_view kind, const config::EditorsConfig& editors) {
  std::vector<EditorChoice> list;
  if (auto wish = editors.kinds.find(std::string(kind)); wish != editors.kinds.end()) {
    list.push_back(resolve_editor(wish->second));
  }
  if (editors.default_ && !kind_has_own_list(kind)) list.push_back(resolve_editor(*editors.default_));
  // The pointer is not tested, so a name in preferred_editors has to be spelled exactly as in
  // known_editors.
  for (std::string_view name : preferred_editors(kind)) list.push_back(row_choice(*editor_named(name)));
  return list;
}

bool is_folder(const stdfs::path& path) {
  std::error_code error;
  return fs::is_directory(path, error);
}

std::optional<stdfs::path> first_code_on_path() {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return std::nullopt;
  std::string_view rest = path;
  while (true) {
    std::size_t end = rest.find(':');
    // With no further colon `end` is npos and substr takes the whole rest, so the last folder is
    // still looked at before the loop returns.
    std::string_view folder = rest.substr(0, end);
    if (!folder.empty()) {
      stdfs::path candidate = stdfs::path(folder) / "code";
      std::error_code error;
      if (fs::is_regular_file(candidate, error)) return candidate;
    }
    if (end == std::string_view::npos) return std::nullopt;
    rest.remove_prefix(end + 1);
  }
}

// The program words, then the project root and the file at the line in the editor's form.
std::vector<std::string> linux_open_arguments(std::vector<std::string> argv, LineForm form, const stdfs::path& root,
                                              const stdfs::path& file, std::optional<std::uint64_t> line) {
  argv.push_back(root.string());
  const std::string at_line = line ? file.string() + ":" + std::to_string(*line) : file.string();
  switch (form) {
    case LineForm::goto_flag:
      argv.insert(argv.end(), {"-g", at_line});
      break;
    case LineForm::path_suffix:
      argv.push_back(at_line);
      break;
    case LineForm::line_flag:
      if (line) argv.insert(argv.end(), {"--line", std::to_string(*line)});
      argv.push_back(file.string());
      break;
  }
  return argv;
}

// Starts the command on its own and leaves a thread to reap it.
void start_left_running(const process::Command& command) {
  const int pid = with_context("starting " + command.argv.front(), [&] { return process::spawn_detached(command); });
  // A child that ends stays a zombie until it is waited for, and waiting in this function would
  // block the caller for as long as the editor runs. The pid is captured by value because the
  // function can return before the thread is done.
  std::thread([pid] {
    int status = 0;
    ::waitpid(pid, &status, 0);
  }).detach();
}

}  // namespace

// The order carries meaning: jetbrains_editors takes the first six rows, so an insertion among
// them moves its cut.
const std::array<EditorRow, 13>& known_editors() {
  static const std::array<EditorRow, 13> rows{{
      {"RustRover", "com.jetbrains.rustrover"},
      {"Android Studio", "com.google.android.studio"},
      {"IntelliJ IDEA", "com.jetbrains.intellij"},
      {"IntelliJ IDEA CE", "com.jetbrains.intellij.ce"},
      {"PyCharm", "com.jetbrains.pycharm"},
      {"PyCharm CE", "com.jetbrains.pycharm.ce"},
      {"WebStorm", "com.jetbrains.WebStorm"},
      {"GoLand", "com.jetbrains.goland"},
      {"CLion", "com.jetbrains.CLion"},
      {"VS Code", "com.microsoft.VSCode"},
      {"VSCodium", "com.vscodium"},
      {"Cursor", "com.todesktop.230313mzl4w4u92"},
      {"Zed", "dev.zed.Zed"},
  }};
  return rows;
}

std::span<const EditorRow> jetbrains_editors() { return std::span(known_editors()).first(6); }

std::vector<std::string_view> preferred_editors(std::string_view kind) {
  std::vector<std::string_view> list;
  if (kind == "rust") {
    list = {"RustRover", "IntelliJ IDEA", "VS Code"};
  } else if (kind == "python") {
    list = {"PyCharm", "PyCharm CE", "IntelliJ IDEA", "VS Code"};
  } else if (kind == "android") {
    list = {"Android Studio", "IntelliJ IDEA", "VS Code"};
  } else if (kind == "maven" || kind == "gradle") {
    list = {"IntelliJ IDEA", "IntelliJ IDEA CE", "Android Studio", "VS Code"};
  } else {
    list = {"VS Code", "IntelliJ IDEA"};
  }
  // VS Code's kin and Zed serve any kind when none of the kind's own is there.
  list.insert(list.end(), {"VSCodium", "Cursor", "Zed"});
  return list;
}

model::EditorEntry editor_entry(const EditorInfo& info) {
  std::optional<std::string> app;
  if (info.app) app = text::from_utf8_lossy(info.app->native());
  return {info.name, info.bundle, std::move(app), info.instead_of, info.icon};
}

// A path is recognised by its form before any table is searched; then come names, the two aliases,
// bundle identifiers and commands. Names and aliases ignore ASCII case, the other two do not:
// "ZED" finds Zed, but "CODIUM" does not find VSCodium.
EditorChoice resolve_editor(std::string_view text) {
  if (text.ends_with(".app") || text.ends_with(".desktop") || text.starts_with('~') || text.starts_with('/')) {
    const stdfs::path app = home_path::expanded_or_rest(text);
    // The name is the stem, "~/apps/zed.desktop" giving "zed"; with no bundle set, editor_info
    // checks this path instead of searching.
    return EditorChoice{text::from_utf8_lossy(app.stem().native()), std::nullopt, app};
  }
  if (text.empty()) return EditorChoice{"", std::string(), std::nullopt};
  for (const EditorRow& row : known_editors()) {
    if (equals_ascii_case(text, row.name)) return row_choice(row);
  }
  if (equals_ascii_case(text, "code") || equals_ascii_case(text, "Visual Studio Code")) {
    return row_choice(*editor_named("VS Code"));
  }
  for (const EditorRow& row : known_editors()) {
    if (text == row.bundle) return row_choice(row);
  }
  for (const LinuxEditor& editor : linux_editors()) {
    for (std::string_view command : editor.commands) {
      // Needs the bundle of each linux_editors row to be in known_editors, as the pointer is not
      // tested.
      if (text == command) return row_choice(*editor_of_bundle(editor.bundle));
    }
  }
  // Unknown text stands as both name and bundle: find_app finds nothing for it, so editor_info
  // moves on, yet the name can still show up in instead_of.
  return EditorChoice{std::string(text), std::string(text), std::nullopt};
}

// Linux has an editor as its command or desktop entry. Application bundles, in the
// lookup's folders or the system's index, are the other platform's: here nothing
// reads them, so they find nothing, as where that platform's finder is missing.
std::optional<stdfs::path> find_app(const integrations::AppLookup&, std::string_view bundle) {
  if (const LinuxEditor* editor = linux_editor_of_bundle(bundle)) return find_linux_editor(*editor);
  return std::nullopt;
}

EditorInfo editor_info(const integrations::AppLookup& lookup, std::string_view kind,
                       const config::EditorsConfig& editors) {
  std::vector<EditorChoice> list = candidates(kind, editors);
  // Refers into the list, which holds because the loop below changes elements but does not resize
  // it.
  const EditorChoice& first = list.front();
  for (EditorChoice& candidate : list) {
    if (candidate.app) {
      if (!is_folder(*candidate.app) && !linux_program_words(*candidate.app)) continue;
    } else if (candidate.bundle) {
      candidate.app = find_app(lookup, *candidate.bundle);
      if (!candidate.app) continue;
    } else {
      continue;
    }
    EditorInfo info{candidate.name, candidate.bundle, candidate.app, std::nullopt, std::nullopt};
    // With RustRover wanted but absent, a rust project can get IntelliJ IDEA here, with
    // "RustRover" in instead_of.
    if (first.name != candidate.name) info.instead_of = first.name;
    // An application bundle named in the settings has no property list or icon that
    // anything here reads: it keeps the bundle it was named with, and no icon.
    if (!is_folder(*info.app)) info.icon = linux_editor_icon(info.bundle, *info.app);
    return info;
  }
  // With no candidate installed the first wish goes back without an app, which makes
  // editor_open_command throw "<name> is not installed".
  return EditorInfo{first.name, first.bundle, std::nullopt, std::nullopt, std::nullopt};
}

process::Command editor_open_command(const EditorInfo& info, const stdfs::path& root, const stdfs::path& file,
                                     std::optional<std::uint64_t> line) {
  if (!info.app) throw Error(info.name + " is not installed");
  process::Command command;
  if (auto words = linux_program_words(*info.app); words && !is_folder(*info.app)) {
    command.argv = linux_open_arguments(std::move(*words), line_form_of(info.bundle, *info.app), root, file, line);
  } else if (info.bundle == vscode_bundle) {
    stdfs::path code = first_code_on_path().value_or(*info.app / "Contents" / "Resources" / "app" / "bin" / "code");
    std::string target = file.string();
    if (line) target += ":" + std::to_string(*line);
    command.argv = {code.string(), root.string(), "-g", target};
  } else {
    // Any other application bundle is started by the other platform's opener of
    // bundles, which Linux lacks: it fails as that program's start does.
    throw Error("starting open", Error("open: command not found"));
  }
  command.cwd = root;
  // Changing a process's working folder does not by itself change this variable, so it is set to
  // name the same folder as cwd.
  command.env["PWD"] = root.string();
  return command;
}

void open_in_editor(const EditorInfo& info, const stdfs::path& root, const stdfs::path& file,
                    std::optional<std::uint64_t> line) {
  const process::Command command = editor_open_command(info, root, file, line);
  const bool linux_program = info.app && !is_folder(*info.app) && linux_program_words(*info.app);
  // line_form_of also answers line_flag for programs it does not know, so those are left running
  // too and their exit code is not reported; other commands are waited for by run_checked.
  if (linux_program && line_form_of(info.bundle, *info.app) == LineForm::line_flag) {
    start_left_running(command);
  } else {
    run_checked(command);
  }
}

process::Result run_checked(const process::Command& command) {
  // Kept for the error messages; the test keeps front() from being called on an empty argv.
  const std::string program = command.argv.empty() ? std::string() : command.argv.front();
  process::Result result;
  try {
    result = process::run(command);
  } catch (const Error& error) {
    throw Error("starting " + program, error);
  }
  if (result.exit_code != 0) {
    std::string errors = text::from_utf8_lossy(result.stderr_text);
    throw Error(program + " failed: " + std::string(text::trim(errors)));
  }
  return result;
}

}  // namespace zenip::ide
