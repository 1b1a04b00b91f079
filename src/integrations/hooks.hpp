#pragma once
// zenip's hooks in the agent tools: the hook entries in Claude Code's settings.json
// and the plugin file in opencode's plugin folder. Each runs `zenip hook <event>`,
// which tells the local server about subagents, permission requests, questions,
// stops and tool uses.
//
// Installing merges zenip's entries into the settings and never touches an entry
// that is not zenip's own; uninstalling takes only zenip's own entries out.
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "core/json.hpp"

namespace zenip::integrations {

enum class Agent { claude, opencode };
std::string_view agent_name(Agent agent);

struct HookRow {
  std::string_view event;     // Claude Code's event name
  std::string_view argument;  // the event argument of `zenip hook`
  std::uint64_t timeout;      // seconds
  std::optional<std::string_view> matcher;
};

// The seven hook rows, in the order they are installed.
inline constexpr std::array<HookRow, 7> claude_hooks{{
    {"SubagentStart", "subagent-start", 5, std::nullopt},
    {"SubagentStop", "subagent-stop", 5, std::nullopt},
    {"PermissionRequest", "permission-request", 90000, std::nullopt},
    {"PreToolUse", "ask-question", 5, "AskUserQuestion"},
    {"Stop", "stop", 5, std::nullopt},
    {"PostToolUse", "tool-used", 5, std::nullopt},
    {"PostToolUseFailure", "tool-used", 5, std::nullopt},
}};

// The canonical path of the running program as text (invalid UTF-8 replaced), or
// "zenip" when it cannot be found.
std::string program_path();

// The program path as the shell reads it (quoted when it holds any character the
// shell treats specially), then " hook ".
std::string command_prefix(std::string_view program);
std::string hook_command(std::string_view program, const HookRow& row);
// {"hooks":[{"type":"command","command":...,"timeout":...}][,"matcher":...]}
json::object hook_group(std::string_view program, const HookRow& row);

// An entry zenip wrote: its `command` contains "zenip" and ends with " hook " and an
// event argument of the table, or " hook file-written".
bool is_own_hook_entry(const json::value& entry);
// A group whose `hooks` is a non-empty array holding an own entry.
bool group_has_own_hook(const json::value& group);

// settings.json in CLAUDE_CONFIG_DIR, else in ~/.claude. Fails with "HOME is not set".
std::filesystem::path claude_settings_path();
// opencode/plugins in XDG_CONFIG_HOME, else in ~/.config. Fails with "HOME is not set".
std::filesystem::path opencode_plugins_dir();
// settings.json -> settings.json.before-zenip
std::filesystem::path settings_backup_path(const std::filesystem::path& settings);

// The settings file as a JSON object; a missing file is an empty object.
json::object read_settings_object(const std::filesystem::path& path);
// Writes pretty JSON and a newline, after copying an existing file to its backup
// when no backup exists yet (the backup keeps the state before zenip's first change).
void write_settings(const std::filesystem::path& path, const json::object& settings);

// Whether an answer to "Write it? [y/N]" accepts: y, Y, j, yes or ja, white space
// around ignored.
bool accepts_answer(std::string_view line);
// Shows the change on `err` and reads one line from `in`.
bool ask_to_confirm(const std::filesystem::path& path, const json::value& change, std::istream& in,
                    std::ostream& err);
// Yes with `yes`; no without a terminal on standard input; else asks there.
bool confirm_changes(const std::filesystem::path& path, const json::value& change, bool yes);

struct Install {
  Agent agent = Agent::claude;
  std::optional<std::filesystem::path> path;  // settings file (claude) or plugin folder (opencode)
  bool dry_run = false;
  bool yes = false;
};
struct Uninstall {
  Agent agent = Agent::claude;
  std::optional<std::filesystem::path> path;
};
struct Detect {};
struct ServerOnly {};  // list, check, enable, disable
using Subcommand = std::variant<Install, Uninstall, Detect, ServerOnly>;

// Runs one integration subcommand and gives its result record (for detect, the
// detection report). ServerOnly fails with "this command goes through the server".
json::value install_agent_hooks(const Subcommand& command);

// The same for a given program path and confirmation dialogue.
using Confirm = std::function<bool(const std::filesystem::path&, const json::value&, bool yes)>;
json::value install_hooks(const Install& install, std::string_view program, const Confirm& confirm);
json::value uninstall_hooks(const Uninstall& uninstall, std::string_view program);

// Whether zenip's entries (claude) or plugin file (opencode) are in the default place.
// Never fails: any failure answers false.
bool hooks_installed(Agent agent);

// The path as text for a result; fails with "path contains invalid UTF-8 characters".
std::string path_text(const std::filesystem::path& path);

}  // namespace zenip::integrations
