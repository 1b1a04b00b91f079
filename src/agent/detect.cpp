/*
 * Gathers who is calling from the process's own surroundings: its environment variables, its
 * current folder and the git repository around it. A label or effort passed in wins over the
 * environment. A fact that can't be had is left out, so a missing repository or an odd variable
 * doesn't stop the rest. The order matters in places, as the repository facts start from the
 * folder and the bundle search from the terminal's name.
 */
#include "agent/detect.hpp"

#include <unistd.h>

#include <array>
#include <charconv>
#include <cstdlib>
#include <utility>

#include "agent/herdr.hpp"
#include "agent/probe.hpp"
#include "core/error.hpp"
#include "core/fs.hpp"
#include "core/fs_ops.hpp"
#include "git/queries.hpp"

// POSIX leaves this declaration to the program. It has to stay outside the namespaces, or it would
// name a different variable.
extern char** environ;

namespace zenip::agent {

namespace {

// Pairs a TERM_PROGRAM value, matched exactly and by case, with the name shown. The shown name
// also builds the bundle name terminal_bundle_in looks for ("iTerm" gives "iTerm.app"), so
// changing it changes that search too.
constexpr std::array<std::pair<std::string_view, std::string_view>, 10> terminal_programs = {{
    {"rio", "Rio"},
    {"warp", "Warp"},
    {"WarpTerminal", "Warp"},
    {"Hyper", "Hyper"},
    {"Tabby", "Tabby"},
    {"vscode", "Visual Studio Code"},
    {"ghostty", "Ghostty"},
    {"WezTerm", "WezTerm"},
    {"iTerm.app", "iTerm"},
    {"Apple_Terminal", "Terminal"},
}};

std::vector<std::string> process_environment() {
  std::vector<std::string> entries;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) entries.emplace_back(*entry);
  return entries;
}

// The agent tool's version: the last component of its program's path.
std::optional<std::string> tool_version() {
  auto path = env_text("CLAUDE_CODE_EXECPATH");
  if (!path) return std::nullopt;
  std::filesystem::path program(*path);
  std::string name = program.filename().string();
  // A path ending in "/" has an empty last component and gives no version.
  if (name.empty() || name == "..") return std::nullopt;
  return name;
}

// The branch HEAD names in a git folder; none when detached or unreadable.
std::optional<std::string> head_branch(const std::filesystem::path& git_dir) {
  std::optional<std::string> head;
  try {
    head = fs::read_file_if_exists(git_dir / "HEAD");
  } catch (const Error&) {
    return std::nullopt;
  }
  constexpr std::string_view prefix = "ref: refs/heads/";
  // A HEAD of "ref: refs/heads/feature/x" and a newline gives "feature/x", slash kept; a detached
  // HEAD holds a commit id and fails the prefix.
  if (!head || !head->starts_with(prefix)) return std::nullopt;
  std::string name = head->substr(prefix.size());
  while (!name.empty() && (name.back() == '\n' || name.back() == '\r' || name.back() == ' ')) name.pop_back();
  if (name.empty()) return std::nullopt;
  return name;
}

std::optional<git::RepositoryFolders> folders_of(const git::GitChoice& git, const std::filesystem::path& folder) {
  try {
    return git::repository_folders(git, folder);
  } catch (const Error&) {
    return std::nullopt;
  }
}

}  // namespace

void fill_repository(const git::GitChoice& git, model::AgentIdentity& identity) {
  if (!identity.cwd) return;
  auto folders = folders_of(git, *identity.cwd);
  if (!folders) return;
  // The branch is overwritten even with nothing, while `repo` keeps its earlier value when no name
  // is found.
  identity.branch = head_branch(folders->git_dir);
  if (auto name = repository_name(git, *identity.cwd)) identity.repo = std::move(*name);
}

std::optional<std::string> repository_name(const git::GitChoice& git, const std::filesystem::path& folder) {
  auto folders = folders_of(git, folder);
  if (!folders) return std::nullopt;
  std::string name = folders->top.lexically_normal().filename().string();
  // A repository whose top folder is "/" has no name to give.
  if (name.empty()) return std::nullopt;
  return name;
}

std::optional<std::uint32_t> parse_agent_pid(std::string_view text) {
  // from_chars takes no leading plus, so one is dropped here: "+42" gives 42, while "+" alone and
  // "++42" give nothing.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  std::uint32_t pid = 0;
  auto [end, failed] = std::from_chars(text.data(), text.data() + text.size(), pid);
  // Digits alone can still be too many: 4294967296 doesn't fit 32 bits and gives nothing.
  if (failed != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return pid;
}

std::optional<std::string> terminal_name() {
  if (auto program = env_text("TERM_PROGRAM")) {
    for (const auto& [name, shown] : terminal_programs) {
      if (*program == name) return std::string(shown);
    }
  }
  // Reached also when TERM_PROGRAM is set to a name the table doesn't have.
  if (env_text("KITTY_WINDOW_ID")) return "kitty";
  if (env_text("ALACRITTY_WINDOW_ID") || env_text("ALACRITTY_SOCKET")) return "Alacritty";
  return std::nullopt;
}

std::optional<std::filesystem::path> terminal_bundle_in(std::string_view terminal,
                                                        const std::vector<std::string>& environment) {
  const std::string pattern = std::string(terminal) + ".app";
  for (const auto& entry : environment) {
    auto equals = entry.find('=');
    if (equals == std::string::npos) continue;
    std::string_view value = std::string_view(entry).substr(equals + 1);
    // Splits the value at colons, as in PATH: "/usr/bin:/Applications/Ghostty.app/Contents/MacOS"
    // is tried as two pieces. A value without a colon is one piece, and the first match in
    // environment order wins.
    while (true) {
      auto colon = value.find(':');
      std::string_view piece = value.substr(0, colon);
      if (auto bundle = app_bundle_path(piece, pattern)) return bundle;
      if (colon == std::string_view::npos) break;
      value.remove_prefix(colon + 1);
    }
  }
  return std::nullopt;
}

model::AgentIdentity detect_agent_identity(const git::GitChoice& git, const std::optional<std::string>& label,
                                           const std::optional<std::string>& model,
                                           const std::optional<std::string>& effort,
                                           const std::map<std::string, std::string>& extra) {
  model::AgentIdentity identity;
  std::error_code unreadable;
  std::filesystem::path cwd = fs::current_path(unreadable);
  if (!unreadable) identity.cwd = cwd;
  identity.label = label;
  // Without a label passed in, only the exact value "1" names the agent.
  if (!identity.label && std::getenv("CLAUDECODE") != nullptr && std::string_view(std::getenv("CLAUDECODE")) == "1") {
    identity.label = "Claude Code";
  }
  identity.version = tool_version();
  identity.effort = effort ? effort : env_text("CLAUDE_EFFORT");
  identity.session = env_text("CLAUDE_CODE_SESSION_ID");
  if (auto pid = env_text("CLAUDE_PID")) identity.pid = parse_agent_pid(*pid);
  // Needs identity.cwd from above; without it no git lookup is made.
  fill_repository(git, identity);
  identity.model = model;
  identity.extra = extra;
  identity.terminal = terminal_name();
  if (identity.terminal) identity.terminal_bundle = terminal_bundle_in(*identity.terminal, process_environment());
  // Comes last, so it gets the identity with the facts above filled in, and is told whether the
  // current folder could be read.
  add_herdr_caller_facts(identity, !unreadable);
  return identity;
}

}  // namespace zenip::agent
