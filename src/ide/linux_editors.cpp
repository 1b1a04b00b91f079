/*
 * Finds editors the way Linux installs them and works out how to start them and which icon to
 * show. A bundle identifier leads to a row of linux_editors, the row's commands and desktop
 * entries lead to a path, and that path later yields the program words, the line form and the
 * icon. An existing file ending in .desktop is read as an entry, another path is taken as a
 * program. Entries are read from disk again on each call, so a newly installed one is noticed
 * without a restart.
 */
#include "ide/linux_editors.hpp"

#include <array>
#include <cstdlib>

#include "core/error.hpp"
#include "core/fs.hpp"
#include "core/fs_ops.hpp"
#include "core/home_path.hpp"
#include "core/process.hpp"
#include "core/text.hpp"
#include "core/base64.hpp"

namespace zenip::ide {
namespace {

namespace stdfs = std::filesystem;

bool is_file(const stdfs::path& path) {
  std::error_code error;
  return fs::is_regular_file(path, error);
}

// A variable set to nothing counts as unset, as the XDG base directory rules ask.
std::string env_or(const char* name, std::string fallback) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? std::string(value) : fallback;
}

// XDG_DATA_HOME (else ~/.local/share), then each folder of XDG_DATA_DIRS (else
// /usr/local/share and /usr/share).
std::vector<stdfs::path> data_folders() {
  std::vector<stdfs::path> folders;
  const auto home = home_path::home_folder();
  const std::string data_home = env_or("XDG_DATA_HOME", home ? (*home / ".local" / "share").string() : "");
  if (!data_home.empty()) folders.emplace_back(data_home);
  const std::string dirs = env_or("XDG_DATA_DIRS", "/usr/local/share:/usr/share");
  std::string_view rest = dirs;
  while (!rest.empty()) {
    const std::string_view folder = rest.substr(0, rest.find(':'));
    if (!folder.empty()) folders.emplace_back(folder);
    // The last folder has no colon after it, hence the min: "/a:/b" loses 3 characters, then "/b"
    // loses 2 where size + 1 would be 3 and run past the end.
    rest.remove_prefix(std::min(rest.size(), folder.size() + 1));
  }
  return folders;
}

std::optional<stdfs::path> find_desktop_entry(std::string_view id) {
  for (const auto& folder : data_folders()) {
    stdfs::path entry = folder / "applications" / std::string(id);
    // Reading the entry as well lets one without an Exec in the user's folder be passed over for a
    // usable one in a later folder.
    if (is_file(entry) && read_desktop_entry(entry)) return entry;
  }
  return std::nullopt;
}

bool is_field_code(std::string_view word) { return word.size() == 2 && word[0] == '%' && word[1] != '%'; }

// Exec= as words: blanks separate them, double quotes group them (with backslash
// escapes inside), "%%" is a percent sign.
std::vector<std::string> exec_words(std::string_view exec) {
  // For example, "/opt/My App/run" in double quotes followed by --new %U becomes the two words
  // /opt/My App/run and --new.
  std::vector<std::string> words;
  std::string word;
  // Kept apart from word.empty() so that a pair of quotes with nothing between them still yields
  // an empty argument.
  bool in_word = false;
  bool quoted = false;
  for (std::size_t i = 0; i < exec.size(); ++i) {
    const char c = exec[i];
    if (quoted) {
      if (c == '\\' && i + 1 < exec.size()) {
        word += exec[++i];
      } else if (c == '"') {
        quoted = false;
      } else {
        word += c;
      }
    } else if (c == ' ' || c == '\t') {
      if (in_word) words.push_back(std::move(word));
      word.clear();
      in_word = false;
    } else {
      in_word = true;
      if (c == '"') {
        quoted = true;
      } else if (c == '%' && i + 1 < exec.size() && exec[i + 1] == '%') {
        word += '%';
        ++i;
      } else {
        word += c;
      }
    }
  }
  // The last word has no blank after it to push it; a word whose closing quote is absent ends here
  // too.
  if (in_word) words.push_back(std::move(word));
  // Field codes stand for files a desktop launcher would fill in. linux_open_arguments appends its
  // own paths, so "code --new-window %F" has to become "code --new-window".
  std::erase_if(words, [](const std::string& w) { return is_field_code(w); });
  return words;
}

std::optional<stdfs::path> theme_icon_file(const std::string& name) {
  if (name.starts_with('/')) {
    // The data URL declares image/png, so an absolute path to an SVG gives nothing and
    // linux_editor_icon goes on to its next name.
    if (stdfs::path(name).extension() == ".png" && is_file(name)) return stdfs::path(name);
    return std::nullopt;
  }
  // Sizes in order of preference, but within one data folder: a 32x32 icon in the user's folder is
  // taken before a 64x64 one in /usr/share. The pixmaps folders are tried after every size in
  // every data folder has failed.
  static constexpr std::array<std::string_view, 7> sizes{"64x64",  "48x48", "128x128", "96x96",
                                                         "256x256", "32x32", "512x512"};
  const std::string file = name + ".png";
  for (const auto& folder : data_folders()) {
    for (std::string_view size : sizes) {
      stdfs::path candidate = folder / "icons" / "hicolor" / std::string(size) / "apps" / file;
      if (is_file(candidate)) return candidate;
    }
  }
  for (const auto& folder : data_folders()) {
    if (is_file(folder / "pixmaps" / file)) return folder / "pixmaps" / file;
  }
  return std::nullopt;
}

std::optional<std::string> png_data_url(const stdfs::path& picture) {
  try {
    return "data:image/png;base64," + base64::encode(fs::read_file(picture));
  } catch (const Error&) {
    return std::nullopt;
  }
}

// The icon names to try for an editor: its entries' Icon= values, then its commands.
std::vector<std::string> icon_names(const LinuxEditor& editor) {
  std::vector<std::string> names;
  for (std::string_view id : editor.desktop_ids) {
    if (auto entry = find_desktop_entry(id)) {
      if (auto read = read_desktop_entry(*entry); read && read->icon) names.push_back(*read->icon);
    }
  }
  for (std::string_view command : editor.commands) names.emplace_back(command);
  return names;
}

// Goes by the file name alone, in exact case, whatever the folder: /opt/bin/codium leads to the
// VSCodium row.
const LinuxEditor* linux_editor_of_app(const stdfs::path& app) {
  const std::string file = app.filename().string();
  for (const LinuxEditor& editor : linux_editors()) {
    for (std::string_view command : editor.commands) {
      if (file == command) return &editor;
    }
    for (std::string_view id : editor.desktop_ids) {
      if (file == id) return &editor;
    }
  }
  return nullptr;
}

}  // namespace

// Each bundle must also be a row of known_editors, since resolve_editor follows it there without a
// test. Commands and desktop ids are tried from left to right, so the preferred one goes first. A
// command should belong to one row, because lookups by command stop at the first match.
const std::vector<LinuxEditor>& linux_editors() {
  static const std::vector<LinuxEditor> editors{
      {"com.jetbrains.rustrover", {"rustrover"}, {"jetbrains-rustrover.desktop", "rustrover.desktop"},
       LineForm::line_flag},
      {"com.google.android.studio",
       {"studio", "android-studio"},
       {"jetbrains-studio.desktop", "android-studio.desktop"},
       LineForm::line_flag},
      {"com.jetbrains.intellij",
       {"idea", "intellij-idea-ultimate"},
       {"jetbrains-idea.desktop", "intellij-idea-ultimate_intellij-idea-ultimate.desktop"},
       LineForm::line_flag},
      {"com.jetbrains.intellij.ce",
       {"idea-community", "intellij-idea-community"},
       {"jetbrains-idea-ce.desktop", "intellij-idea-community_intellij-idea-community.desktop"},
       LineForm::line_flag},
      {"com.jetbrains.pycharm", {"pycharm", "pycharm-professional"}, {"jetbrains-pycharm.desktop"},
       LineForm::line_flag},
      {"com.jetbrains.pycharm.ce", {"pycharm-community"}, {"jetbrains-pycharm-ce.desktop"}, LineForm::line_flag},
      {"com.jetbrains.WebStorm", {"webstorm"}, {"jetbrains-webstorm.desktop"}, LineForm::line_flag},
      {"com.jetbrains.goland", {"goland"}, {"jetbrains-goland.desktop"}, LineForm::line_flag},
      {"com.jetbrains.CLion", {"clion"}, {"jetbrains-clion.desktop"}, LineForm::line_flag},
      {"com.microsoft.VSCode", {"code"}, {"code.desktop"}, LineForm::goto_flag},
      {"com.vscodium", {"codium"}, {"codium.desktop", "com.vscodium.codium.desktop"}, LineForm::goto_flag},
      {"com.todesktop.230313mzl4w4u92", {"cursor"}, {"cursor.desktop"}, LineForm::goto_flag},
      {"dev.zed.Zed", {"zed", "zeditor"}, {"dev.zed.Zed.desktop", "zed.desktop"}, LineForm::path_suffix},
  };
  return editors;
}

const LinuxEditor* linux_editor_of_bundle(std::string_view bundle) {
  for (const LinuxEditor& editor : linux_editors()) {
    if (editor.bundle == bundle) return &editor;
  }
  return nullptr;
}

// Every command is tried before any desktop entry, so an editor that has both is started by its
// program. The path returned may be of either sort; linux_program_words tells them apart later.
std::optional<stdfs::path> find_linux_editor(const LinuxEditor& editor) {
  for (std::string_view command : editor.commands) {
    if (auto found = process::find_program(std::string(command))) return found;
  }
  for (std::string_view id : editor.desktop_ids) {
    if (auto entry = find_desktop_entry(id)) return entry;
  }
  return std::nullopt;
}

std::vector<stdfs::path> application_folders() {
  std::vector<stdfs::path> folders;
  for (const auto& folder : data_folders()) folders.push_back(folder / "applications");
  return folders;
}

bool is_desktop_entry(const stdfs::path& path) { return path.extension() == ".desktop" && is_file(path); }

std::optional<DesktopEntry> read_desktop_entry(const stdfs::path& file) {
  std::optional<std::string> text;
  try {
    text = fs::read_file_if_exists(file);
  } catch (const Error&) {
    return std::nullopt;
  }
  if (!text) return std::nullopt;
  DesktopEntry entry;
  bool in_main_group = false;
  for (std::string_view line : text::split_lines(*text)) {
    line = text::trim_ascii(line);
    if (line.starts_with('[')) {
      // Other groups, such as [Desktop Action new-window], carry Exec= and Name= lines of their
      // own, which would overwrite the main ones if they were read. A translated key like
      // Name[de]= does not match the prefixes below either.
      in_main_group = line == "[Desktop Entry]";
      continue;
    }
    if (!in_main_group) continue;
    if (line.starts_with("Exec=")) entry.exec = exec_words(line.substr(5));
    if (line.starts_with("Icon=")) entry.icon = std::string(text::trim_ascii(line.substr(5)));
    if (line.starts_with("Name=")) entry.name = std::string(text::trim_ascii(line.substr(5)));
    if (line.starts_with("Terminal=")) entry.terminal = text::trim_ascii(line.substr(9)) == "true";
    if (line.starts_with("Hidden=")) entry.hidden = text::trim_ascii(line.substr(7)) == "true";
  }
  // Also covers an Exec made up of field codes alone. Callers count on at least one word:
  // line_form_of takes exec.front() without a test.
  if (entry.exec.empty()) return std::nullopt;
  return entry;
}

std::optional<std::vector<std::string>> linux_program_words(const stdfs::path& app) {
  if (is_desktop_entry(app)) {
    auto entry = read_desktop_entry(app);
    if (!entry) return std::nullopt;
    return entry->exec;
  }
  // The search serves as a test of whether the program is there; the word returned is the path as
  // it was given.
  if (process::find_program(app.string())) return std::vector<std::string>{app.string()};
  return std::nullopt;
}

LineForm line_form_of(const std::optional<std::string>& bundle, const stdfs::path& app) {
  if (bundle) {
    if (const LinuxEditor* editor = linux_editor_of_bundle(*bundle)) return editor->form;
  }
  if (const LinuxEditor* editor = linux_editor_of_app(app)) return editor->form;
  if (is_desktop_entry(app)) {
    if (auto entry = read_desktop_entry(app)) {
      // Recognises an entry with an unfamiliar file name by the program it starts:
      // my-editor.desktop with Exec=/usr/bin/code %F gets goto_flag.
      if (const LinuxEditor* editor = linux_editor_of_app(entry->exec.front())) return editor->form;
    }
  }
  // The fallback has a second effect: open_in_editor leaves programs of this form running instead
  // of waiting for them.
  return LineForm::line_flag;
}

std::optional<std::string> linux_editor_icon(const std::optional<std::string>& bundle, const stdfs::path& app) {
  std::vector<std::string> names;
  if (is_desktop_entry(app)) {
    if (auto entry = read_desktop_entry(app); entry && entry->icon) names.push_back(*entry->icon);
  }
  const LinuxEditor* editor = bundle ? linux_editor_of_bundle(*bundle) : nullptr;
  // An editor named by its path has no bundle, so its file name is the remaining way to its row.
  if (editor == nullptr) editor = linux_editor_of_app(app);
  if (editor != nullptr) {
    for (auto& name : icon_names(*editor)) names.push_back(std::move(name));
  } else {
    // An unknown program is tried under its own name, /opt/foo/foo.sh as "foo"; for a desktop
    // entry this comes after its Icon= value.
    names.push_back(app.stem().string());
  }
  for (const auto& name : names) {
    if (auto file = theme_icon_file(name)) {
      // A picture that was found but cannot be read does not end the search; the next name gets
      // its turn.
      if (auto url = png_data_url(*file)) return url;
    }
  }
  return std::nullopt;
}

}  // namespace zenip::ide
