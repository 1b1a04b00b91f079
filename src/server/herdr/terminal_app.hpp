#pragma once
// The desktop terminal application herdr runs in, so that the pages can bring an
// agent's terminal to the front: from the process table (`ps`), a herdr process that has
// a terminal device, walked up its parents to the first that is a desktop application,
// one whose executable a freedesktop `.desktop` entry of the applications folders starts.
// Nothing is found without `ps`, or while the desktop is off.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zenip::server::herdr {

struct ProcessLine {
  std::uint32_t pid = 0;
  std::uint32_t ppid = 0;
  std::string tty;
  std::string comm;  // the executable: its path, or (as Linux's ps gives it) its name
};

struct TerminalApp {
  std::string terminal;                   // the desktop entry's Name
  std::filesystem::path terminal_bundle;  // the `.desktop` file
};

// A desktop application as its entry starts it: the file name of the program its Exec
// runs (past an `env` and its settings).
struct DesktopApp {
  std::string program;
  std::string name;
  std::filesystem::path entry;
};

// One line of `ps -axo pid=,ppid=,tty=,comm=`; none when it does not read.
std::optional<ProcessLine> parse_ps_line(std::string_view line);
// Every line that reads, by pid (a later line of one pid replaces the earlier).
std::map<std::uint32_t, ProcessLine> parse_ps_output(std::string_view text);
// The applications the entries of these folders start, in the folders' order and by file
// name within one; entries that are hidden, run in a terminal or have no Name are left
// out, and of entries of one name only the first folder's counts.
std::vector<DesktopApp> desktop_apps(const std::vector<std::filesystem::path>& folders);
// The terminal application a process of `program` (its file name counts) runs in.
std::optional<TerminalApp> find_terminal_app(std::string_view program);
// The same over a table already read and the applications already found.
std::optional<TerminalApp> terminal_app_in(const std::map<std::uint32_t, ProcessLine>& table,
                                           std::string_view program, const std::vector<DesktopApp>& apps);

}  // namespace zenip::server::herdr
