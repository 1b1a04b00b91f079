#include "server/herdr/terminal_app.hpp"

#include <charconv>
#include <chrono>
#include <vector>

#include "app_client/client.hpp"
#include "core/error.hpp"
#include "core/process.hpp"
#include "core/text.hpp"

namespace zenip::server::herdr {
namespace {

constexpr std::string_view bundle_marker = ".app/Contents/MacOS/";
constexpr int ancestors_walked = 12;

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r' || c == '\n'; }

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
  return text;
}

// The next word of `rest`, which loses it and the spaces before it.
std::string_view next_word(std::string_view& rest) {
  while (!rest.empty() && is_space(rest.front())) rest.remove_prefix(1);
  std::size_t end = 0;
  while (end < rest.size() && !is_space(rest[end])) ++end;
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

std::optional<TerminalApp> bundle_above(const std::map<std::uint32_t, ProcessLine>& table, std::uint32_t pid) {
  for (int step = 0; step < ancestors_walked; ++step) {
    auto found = table.find(pid);
    if (found == table.end()) return std::nullopt;
    const std::string& comm = found->second.comm;
    if (auto at = comm.find(bundle_marker); at != std::string::npos) {
      std::filesystem::path bundle = comm.substr(0, at + 4);
      return TerminalApp{bundle.stem().string(), bundle};
    }
    pid = found->second.ppid;
    if (pid == 0 || pid == 1) return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

std::optional<ProcessLine> parse_ps_line(std::string_view line) {
  std::string_view rest = line;
  auto pid = number(next_word(rest));
  auto ppid = number(next_word(rest));
  std::string_view tty = next_word(rest);
  std::string_view comm = trimmed(rest);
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

std::optional<TerminalApp> terminal_app_in(const std::map<std::uint32_t, ProcessLine>& table,
                                           std::string_view program) {
  const std::string wanted = file_name(program).empty() ? std::string(program) : file_name(program);
  for (const auto& [pid, process] : table) {
    if (process.tty == "??" || file_name(process.comm) != wanted) continue;
    if (auto app = bundle_above(table, process.ppid)) return app;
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
  return terminal_app_in(parse_ps_output(text::from_utf8_lossy(result.stdout_text)), program);
}

}  // namespace zenip::server::herdr
