#pragma once
// The desktop terminal application herdr runs in, so that the pages can bring an
// agent's terminal to the front: from the process table (`ps`), a herdr process that has
// a terminal device, walked up its parents to the first whose executable lies inside an
// application bundle. Nothing is found without `ps`, or while the desktop is off.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace zenip::server::herdr {

struct ProcessLine {
  std::uint32_t pid = 0;
  std::uint32_t ppid = 0;
  std::string tty;
  std::string comm;  // the executable's path, which may hold spaces
};

struct TerminalApp {
  std::string terminal;                   // the bundle's file stem
  std::filesystem::path terminal_bundle;  // ends in ".app"
};

// One line of `ps -axo pid=,ppid=,tty=,comm=`; none when it does not read.
std::optional<ProcessLine> parse_ps_line(std::string_view line);
// Every line that reads, by pid (a later line of one pid replaces the earlier).
std::map<std::uint32_t, ProcessLine> parse_ps_output(std::string_view text);
// The terminal application a process of `program` (its file name counts) runs in.
std::optional<TerminalApp> find_terminal_app(std::string_view program);
// The same over a table already read.
std::optional<TerminalApp> terminal_app_in(const std::map<std::uint32_t, ProcessLine>& table,
                                           std::string_view program);

}  // namespace zenip::server::herdr
