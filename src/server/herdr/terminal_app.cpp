#include "server/herdr/terminal_app.hpp"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <set>
#include <vector>

#include "app_client/client.hpp"
#include "core/error.hpp"
#include "core/fs_ops.hpp"
#include "core/process.hpp"
#include "core/text.hpp"
#include "ide/linux_editors.hpp"

namespace zenip::server::herdr {
namespace {

// Linux keeps a process's name to 15 characters; ps shows it so.
constexpr std::size_t comm_length = 15;
constexpr int ancestors_walked = 12;

// The next word of `rest`, which loses it and the spaces before it.
std::string_view next_word(std::string_view& rest) {
  while (!rest.empty() && text::is_ascii_space(rest.front())) rest.remove_prefix(1);
  std::size_t end = 0;
  while (end < rest.size() && !text::is_ascii_space(rest[end])) ++end;
  std::string_view word = rest.substr(0, end);
  rest.remove_prefix(end);
  return word;
}

std::optional<std::uint32_t> number(std::string_view word) {
  if (!word.empty() && word.front() == '+') word.remove_prefix(1);
  if (word.empty()) return std::nullopt;
  std::uint32_t value = 0;
  auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
  if (error != std::errc() || end != word.data() + word.size()) return std::nullopt;
  return value;
}

std::string file_name(std::string_view path) { return std::filesystem::path(path).filename().string(); }

// The program an entry's Exec starts: its first word, past `env` and the settings after
// it. None for a shell given a command line (`sh -c ...`): that shell is no application,
// and every shell herdr runs under would pass for it.
std::string exec_program(const std::vector<std::string>& exec) {
  auto word = exec.begin();
  if (word != exec.end() && file_name(*word) == "env") {
    ++word;
    while (word != exec.end() && (word->starts_with('-') || word->find('=') != std::string::npos)) ++word;
  }
  if (word == exec.end() || (word + 1 != exec.end() && word[1] == "-c")) return std::string();
  return file_name(*word);
}

// Whether a process of this name is the application: its program, or the server a
// program of that name hands its windows to (GNOME Terminal's gnome-terminal-server);
// either as Linux cuts the name.
bool starts_program(const DesktopApp& app, std::string_view comm) {
  const std::string name = file_name(comm);
  for (const std::string& own : {app.program, app.program + "-server"}) {
    if (name == own || (name.size() == comm_length && own.starts_with(name))) return true;
  }
  return false;
}

const DesktopApp* app_of(const std::vector<DesktopApp>& apps, std::string_view comm) {
  auto found = std::find_if(apps.begin(), apps.end(), [&](const DesktopApp& app) { return starts_program(app, comm); });
  return found == apps.end() ? nullptr : &*found;
}

std::optional<TerminalApp> app_above(const std::map<std::uint32_t, ProcessLine>& table, std::uint32_t pid,
                                     const std::vector<DesktopApp>& apps) {
  for (int step = 0; step < ancestors_walked; ++step) {
    auto found = table.find(pid);
    if (found == table.end()) return std::nullopt;
    if (const DesktopApp* app = app_of(apps, found->second.comm)) return TerminalApp{app->name, app->entry};
    pid = found->second.ppid;
    if (pid == 0 || pid == 1) return std::nullopt;
  }
  return std::nullopt;
}

// ps writes "?" for a process without a terminal; BSD's ps writes "??".
bool has_terminal(const ProcessLine& process) { return process.tty != "?" && process.tty != "??"; }

std::vector<std::filesystem::path> entry_files(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> files;
  std::error_code error;
  for (const auto& entry : fs::tree_entries(folder, std::filesystem::directory_options::none, error)) {
    if (ide::is_desktop_entry(entry.path())) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace

std::optional<ProcessLine> parse_ps_line(std::string_view line) {
  std::string_view rest = line;
  auto pid = number(next_word(rest));
  auto ppid = number(next_word(rest));
  std::string_view tty = next_word(rest);
  std::string_view comm = text::trim_ascii(rest);
  if (!pid || !ppid || tty.empty() || comm.empty()) return std::nullopt;
  return ProcessLine{*pid, *ppid, std::string(tty), std::string(comm)};
}

std::map<std::uint32_t, ProcessLine> parse_ps_output(std::string_view text) {
  std::map<std::uint32_t, ProcessLine> table;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (auto process = parse_ps_line(line)) table[process->pid] = std::move(*process);
  }
  return table;
}

std::vector<DesktopApp> desktop_apps(const std::vector<std::filesystem::path>& folders) {
  std::vector<DesktopApp> apps;
  std::set<std::filesystem::path> seen;
  for (const auto& folder : folders) {
    for (const auto& file : entry_files(folder)) {
      // An entry's id is its path below the applications folder: the first folder's wins.
      if (!seen.insert(file.lexically_relative(folder)).second) continue;
      auto entry = ide::read_desktop_entry(file);
      if (!entry || entry->hidden || entry->terminal || entry->name.empty()) continue;
      std::string program = exec_program(entry->exec);
      if (!program.empty()) apps.push_back(DesktopApp{std::move(program), entry->name, file});
    }
  }
  return apps;
}

std::optional<TerminalApp> terminal_app_in(const std::map<std::uint32_t, ProcessLine>& table,
                                           std::string_view program, const std::vector<DesktopApp>& apps) {
  const std::string wanted = file_name(program).empty() ? std::string(program) : file_name(program);
  for (const auto& [pid, process] : table) {
    if (!has_terminal(process) || file_name(process.comm) != wanted) continue;
    if (auto app = app_above(table, process.ppid, apps)) return app;
  }
  return std::nullopt;
}

std::optional<TerminalApp> find_terminal_app(std::string_view program) {
  if (app_client::desktop_disabled()) return std::nullopt;
  process::Command command;
  command.argv = {"ps", "-axo", "pid=,ppid=,tty=,comm="};
  command.stdin_mode = process::Stdin::null;
  command.timeout = std::chrono::seconds(5);
  process::Result result;
  try {
    result = process::run(command);
  } catch (const Error&) {
    return std::nullopt;
  }
  if (!result.success()) return std::nullopt;
  return terminal_app_in(parse_ps_output(text::from_utf8_lossy(result.stdout_text)), program,
                         desktop_apps(ide::application_folders()));
}

}  // namespace zenip::server::herdr
