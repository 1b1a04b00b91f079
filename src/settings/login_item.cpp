/*
 * Switches the server's start at login by writing or deleting one autostart entry.
 * set_start_at_login renders the entry from the running binary's path and the home folder, then
 * stores it in the launch agents folder. login_item_text renders a property list from the same two
 * inputs, which the switch does not write.
 */
#include "settings/login_item.hpp"

#include <cstdlib>
#include <string>

#include <fmt/format.h>

#include "core/error.hpp"
#include "core/fs.hpp"
#include "core/fs_ops.hpp"
#include "core/home_path.hpp"
#include "settings/home.hpp"

namespace zenip::settings {
namespace {

// Names the entry's file as well as the item inside it. After a change here, switching off would
// no longer find an entry written under the former name.
constexpr std::string_view login_label = "zenip.server";

// Reads the original text once, so an ampersand it inserts is not escaped again. Quotes stay as
// they are, which is valid because the results stand between tags, not in attributes.
std::string xml_escaped(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '&') {
      out += "&amp;";
    } else if (c == '<') {
      out += "&lt;";
    } else if (c == '>') {
      out += "&gt;";
    } else {
      out += c;
    }
  }
  return out;
}

std::filesystem::path running_program() {
  std::error_code error;
  std::filesystem::path self = fs::read_symlink("/proc/self/exe", error);
  if (error) throw Error("finding the zenip binary", Error(error.message()));
  return self;
}

// One word of an Exec line: quoted when it holds a reserved character, with ", `, $ and
// \ escaped inside the quotes and % doubled; then the value escapes of the file (\\).
std::string exec_word(const std::string& word) {
  constexpr std::string_view reserved = " \t\n\"'\\><~|&;$*?#()`";
  std::string quoted;
  // An empty word needs quotes too, or it would vanish from the command line.
  const bool quote = word.empty() || word.find_first_of(reserved) != std::string::npos;
  if (quote) quoted += '"';
  for (char c : word) {
    if (quote && (c == '"' || c == '`' || c == '$' || c == '\\')) quoted += '\\';
    // A single % starts a field code in an Exec line, quoted or not, so `50%` becomes `50%%`.
    if (c == '%') quoted += '%';
    quoted += c;
  }
  if (quote) quoted += '"';
  // The file's reader undoes value escapes before it splits the Exec line into words, so this pass
  // must come after the quoting. For example, `a$b` is first quoted as `"a\$b"` and then stored as
  // `"a\\$b"`.
  std::string escaped;
  for (char c : quoted) {
    if (c == '\\') {
      escaped += "\\\\";
    } else if (c == '\n') {
      escaped += "\\n";
    } else {
      escaped += c;
    }
  }
  return escaped;
}

}  // namespace

std::string autostart_entry_text(const std::filesystem::path& program, const std::filesystem::path& home) {
  return fmt::format(
      "[Desktop Entry]\n"
      "Type=Application\n"
      "Name={}\n"
      "Comment=Starts the zenip server when you log in\n"
      "Exec=env {} ZENIP_NO_BROWSER=1 {}\n"
      "Terminal=false\n"
      "NoDisplay=true\n"
      "X-GNOME-Autostart-enabled=true\n",
      login_label, exec_word("ZENIP_HOME=" + home.string()), exec_word(program.string()));
}

std::filesystem::path launch_agents_folder() {
  if (const char* folder = std::getenv("ZENIP_LAUNCH_AGENTS_DIR")) return folder;
  return home_path::home_folder_or_fail() / ".config" / "autostart";
}

std::string login_item_text(const std::filesystem::path& program, const std::filesystem::path& home) {
  return fmt::format(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
      "<plist version=\"1.0\">\n"
      "<dict>\n"
      "  <key>Label</key>\n"
      "  <string>{}</string>\n"
      "  <key>ProgramArguments</key>\n"
      "  <array>\n"
      "    <string>{}</string>\n"
      "    <string>status</string>\n"
      "  </array>\n"
      "  <key>EnvironmentVariables</key>\n"
      "  <dict>\n"
      "    <key>ZENIP_HOME</key>\n"
      "    <string>{}</string>\n"
      "    <key>ZENIP_NO_BROWSER</key>\n"
      "    <string>1</string>\n"
      "  </dict>\n"
      "  <key>RunAtLoad</key>\n"
      "  <true/>\n"
      "</dict>\n"
      "</plist>\n",
      login_label, xml_escaped(program.string()), xml_escaped(home.string()));
}

void set_start_at_login(bool on) {
  const std::filesystem::path folder = launch_agents_folder();
  const std::filesystem::path file = folder / fmt::format("{}.desktop", login_label);
  if (!on) {
    std::error_code error;
    fs::remove(file, error);
    if (error) throw Error("deleting " + file.string(), Error(error.message()));
    return;
  }
  // The text is composed before the disk is touched, so a failure to find the binary or the home
  // folder leaves no new folder and keeps an earlier entry.
  std::string text = autostart_entry_text(running_program(), home_folder());
  fs::create_dirs(folder);
  fs::write_file_atomic(file, text);
}

}  // namespace zenip::settings
