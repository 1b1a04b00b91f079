#include "ide/ide.hpp"

#include <algorithm>
#include <cstdlib>
#include <sys/wait.h>
#include <thread>

#include "core/error.hpp"
#include "core/text.hpp"
#include "ide/icon.hpp"
#include "ide/linux_editors.hpp"

namespace zenip::ide {
namespace {

namespace stdfs = std::filesystem;

constexpr std::chrono::seconds tool_time_limit{20};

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

bool kind_has_own_list(std::string_view kind) {
  return kind == "rust" || kind == "maven" || kind == "gradle" || kind == "python" || kind == "android";
}

std::vector<EditorChoice> candidates(std::string_view kind, const config::EditorsConfig& editors) {
  std::vector<EditorChoice> list;
  if (auto wish = editors.kinds.find(std::string(kind)); wish != editors.kinds.end()) {
    list.push_back(resolve_editor(wish->second));
  }
  if (editors.default_ && !kind_has_own_list(kind)) list.push_back(resolve_editor(*editors.default_));
  for (std::string_view name : preferred_editors(kind)) list.push_back(row_choice(*editor_named(name)));
  return list;
}

bool is_folder(const stdfs::path& path) {
  std::error_code error;
  return stdfs::is_directory(path, error);
}

bool has_app_extension(const stdfs::path& path) { return path.extension() == ".app"; }

std::vector<stdfs::path> app_candidates_in(const stdfs::path& folder) {
  std::vector<stdfs::path> found;
  std::error_code error;
  for (stdfs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const stdfs::path& entry = it->path();
    if (has_app_extension(entry)) {
      found.push_back(entry);
    } else if (is_folder(entry)) {
      std::error_code inner_error;
      for (stdfs::directory_iterator in(entry, inner_error); !inner_error && in != end; in.increment(inner_error)) {
        if (has_app_extension(in->path())) found.push_back(in->path());
      }
    }
  }
  return found;
}

std::vector<stdfs::path> mdfind_candidates(std::string_view bundle) {
  std::string query = "kMDItemCFBundleIdentifier == '";
  for (char c : bundle) {
    if (c != '\'') query += c;
  }
  query += "'";
  process::Command command;
  command.argv = {"mdfind", query};
  command.stderr_mode = process::Output::null;
  command.timeout = tool_time_limit;
  std::vector<stdfs::path> found;
  try {
    process::Result result = process::run(command);
    if (!result.success()) return found;
    std::string_view output = result.stdout_text;
    while (!output.empty()) {
      std::size_t end = output.find('\n');
      std::string_view line = output.substr(0, end);
      if (!line.empty() && is_folder(stdfs::path(line))) found.emplace_back(line);
      if (end == std::string_view::npos) break;
      output.remove_prefix(end + 1);
    }
  } catch (const Error&) {
  }
  return found;
}

std::optional<std::string> string_member(const json::object& object, std::string_view key) {
  const auto* value = object.if_contains(key);
  if (value == nullptr || !value->is_string()) return std::nullopt;
  return std::string(value->get_string());
}

std::optional<stdfs::path> first_code_on_path() {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return std::nullopt;
  std::string_view rest = path;
  while (true) {
    std::size_t end = rest.find(':');
    std::string_view folder = rest.substr(0, end);
    if (!folder.empty()) {
      stdfs::path candidate = stdfs::path(folder) / "code";
      std::error_code error;
      if (stdfs::is_regular_file(candidate, error)) return candidate;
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
  std::thread([pid] {
    int status = 0;
    ::waitpid(pid, &status, 0);
  }).detach();
}

}  // namespace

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

EditorChoice resolve_editor(std::string_view text) {
  if (text.ends_with(".app") || text.ends_with(".desktop") || text.starts_with('~') || text.starts_with('/')) {
    stdfs::path app;
    if (text.starts_with("~/")) {
      const char* home = std::getenv("HOME");
      app = stdfs::path(home ? home : "") / std::string(text.substr(2));
    } else {
      app = std::string(text);
    }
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
      if (text == command) return row_choice(*editor_of_bundle(editor.bundle));
    }
  }
  return EditorChoice{std::string(text), std::string(text), std::nullopt};
}

std::optional<InfoPlist> read_info_plist(const stdfs::path& app) {
  process::Command command;
  command.argv = {"plutil", "-convert", "json", "-o", "-", (app / "Contents" / "Info.plist").string()};
  command.stderr_mode = process::Output::null;
  command.timeout = tool_time_limit;
  try {
    process::Result result = process::run(command);
    if (!result.success()) return std::nullopt;
    json::value plist = json::parse(result.stdout_text);
    if (!plist.is_object()) return std::nullopt;
    return InfoPlist{string_member(plist.get_object(), "CFBundleIdentifier"),
                     string_member(plist.get_object(), "CFBundleIconFile")};
  } catch (const Error&) {
    return std::nullopt;
  }
}

std::optional<stdfs::path> find_app(const integrations::AppLookup& lookup, std::string_view bundle) {
  std::vector<stdfs::path> found;
  if (!lookup.app_folders) {
    if (const LinuxEditor* editor = linux_editor_of_bundle(bundle)) {
      if (auto program = find_linux_editor(*editor)) return program;
    }
    found = mdfind_candidates(bundle);
  } else {
    for (const auto& folder : *lookup.app_folders) {
      for (auto& candidate : app_candidates_in(folder)) {
        auto plist = read_info_plist(candidate);
        if (plist && plist->bundle == bundle) found.push_back(std::move(candidate));
      }
    }
  }
  if (found.empty()) return std::nullopt;
  return *std::min_element(found.begin(), found.end());
}

EditorInfo editor_info(const integrations::AppLookup& lookup, std::string_view kind,
                       const config::EditorsConfig& editors) {
  std::vector<EditorChoice> list = candidates(kind, editors);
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
    const bool bundle_folder = is_folder(*info.app);
    if (!info.bundle && bundle_folder) {
      if (auto plist = read_info_plist(*info.app)) info.bundle = plist->bundle;
    }
    if (first.name != candidate.name) info.instead_of = first.name;
    info.icon = bundle_folder ? app_icon(lookup.icon_folder, *info.app) : linux_editor_icon(info.bundle, *info.app);
    return info;
  }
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
    command.argv = {"open"};
    if (info.bundle) {
      command.argv.insert(command.argv.end(), {"-nb", *info.bundle});
    } else {
      command.argv.insert(command.argv.end(), {"-na", info.app->string()});
    }
    command.argv.insert(command.argv.end(), {"--args", root.string()});
    if (line) command.argv.insert(command.argv.end(), {"--line", std::to_string(*line)});
    command.argv.push_back(file.string());
  }
  command.cwd = root;
  command.env["PWD"] = root.string();
  return command;
}

void open_in_editor(const EditorInfo& info, const stdfs::path& root, const stdfs::path& file,
                    std::optional<std::uint64_t> line) {
  const process::Command command = editor_open_command(info, root, file, line);
  const bool linux_program = info.app && !is_folder(*info.app) && linux_program_words(*info.app);
  if (linux_program && line_form_of(info.bundle, *info.app) == LineForm::line_flag) {
    start_left_running(command);
  } else {
    run_checked(command);
  }
}

process::Result run_checked(const process::Command& command) {
  const std::string program = command.argv.empty() ? std::string() : command.argv.front();
  // This platform's `open` is not the desktop's opener (on Debian it starts a program
  // on a new virtual terminal): it counts as missing, like mdfind, plutil and sips.
  if (program == "open") throw Error("starting open", Error("open: command not found"));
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
