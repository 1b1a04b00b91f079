/*
 * Starts an agent through herdr and, when any step of that throws, through a script in a terminal
 * window, keeping the herdr error as the reason in the answer. Both routes split the environment
 * first, then build on it in order. For herdr, the workspace's answer yields the pane id, the
 * agent starts in that pane, and the prompt is typed last; for the terminal, the script must be on
 * disk before the window opens.
 */
#include "server/tour_feature/guide_launch.hpp"

#include <sys/wait.h>

#include <map>
#include <thread>

#include "agent/herdr_run.hpp"
#include "agent/sandbox_env.hpp"
#include "app_client/client.hpp"
#include "core/error.hpp"
#include "core/fs.hpp"
#include "core/process.hpp"
#include "core/text.hpp"
#include "server/persist/home_folder.hpp"

namespace zenip::server::tour {
namespace {

constexpr std::string_view startable_kinds = "claude, opencode, codex";

// Runs before either route, since terminal_script writes the kind as a bare, unquoted word of its
// command.
void check_kind(const std::string& kind) {
  if (kind == "claude" || kind == "codex" || kind == "opencode") return;
  throw Error("zenip cannot start " + kind + ", one of " + std::string(startable_kinds));
}

// The pairs split by where they may go: plain ones onto herdr's command line (so
// herdr sets them in the pane), secret ones only into herdr's own environment.
struct SplitEnv {
  std::vector<agent::EnvPair> plain;
  std::map<std::string, std::string> secret;
};

SplitEnv split_env(const std::vector<agent::EnvPair>& pairs) {
  SplitEnv split;
  for (const auto& pair : pairs) {
    if (agent::is_secret_env(pair.name)) {
      // For a repeated secret name the last value wins, while plain pairs keep their order and
      // repeats.
      split.secret[pair.name] = pair.value;
    } else {
      split.plain.push_back(pair);
    }
  }
  return split;
}

std::string create_workspace(const AgentLaunch& launch, const SplitEnv& env) {
  std::vector<std::string> args = {"workspace", "create", "--cwd", text::from_utf8_lossy(launch.folder.string()),
                                   "--label", launch.label, "--no-focus"};
  for (const auto& pair : env.plain) {
    args.push_back("--env");
    args.push_back(pair.name + "=" + text::from_utf8_lossy(pair.value));
  }
  const std::string answer = agent::run_herdr(args, env.secret);
  std::optional<std::string> pane;
  // Only the parsing is guarded: a failed herdr run keeps its own message, while an answer that is
  // no JSON or has no pane id ends in the error below.
  try {
    pane = find_pane_id(json::parse(answer));
  } catch (const std::exception&) {
    // no JSON: no pane
  }
  if (!pane) throw Error("herdr made no pane for " + launch.name);
  return *pane;
}

model::GuideStart start_in_herdr(agent::PaneLocks& panes, const AgentLaunch& launch) {
  const SplitEnv env = split_env(agent::sandbox_env());
  const std::string pane = create_workspace(launch, env);
  agent::run_herdr({"agent", "start", launch.name, "--kind", launch.kind, "--pane", pane, "--timeout", "60000"},
                   env.secret);
  {
    auto held = panes.lock(pane);
    agent::run_herdr({"agent", "prompt", pane, launch.prompt(launch.session, true)});
  }
  return {launch.kind, "herdr", pane, std::nullopt};
}

// Exports and `cd` come before `exec`, so the agent inherits them as it takes the shell's place.
// opencode gets its prompt through `--prompt`, the others as a plain argument, as in `exec codex
// '...'`.
std::string terminal_script(const AgentLaunch& launch, const std::vector<agent::EnvPair>& plain) {
  std::string script = "#!/bin/sh\n";
  for (const auto& pair : plain) script += "export " + pair.name + "=" + shell_quoted(pair.value) + "\n";
  script += "cd " + shell_quoted(text::from_utf8_lossy(launch.folder.string())) + "\n";
  const std::string prompt = shell_quoted(launch.prompt(launch.session, false));
  script += launch.kind == "opencode" ? "exec opencode --prompt " + prompt + "\n"
                                      : "exec " + launch.kind + " " + prompt + "\n";
  return script;
}

// The terminal runs the script with the secrets in its environment; it is left
// running (it holds the agent) and reaped by a thread of its own.
void open_terminal(const std::filesystem::path& script, const std::map<std::string, std::string>& secret) {
  process::Command command;
  command.argv = {"x-terminal-emulator", "-e", script.string()};
  for (const auto& [name, value] : secret) command.env[name] = value;
  const int pid = with_context("starting x-terminal-emulator", [&] { return process::spawn_detached(command); });
  // The wait lasts as long as the terminal process, so it cannot happen on the calling thread;
  // without it the ended child would stay a zombie while the server runs. The pid is captured by
  // value because this function returns first.
  std::thread([pid] {
    int status = 0;
    ::waitpid(pid, &status, 0);
  }).detach();
}

}  // namespace

// Nothing can be escaped inside single quotes, so a quote closes the string, adds an escaped one
// and reopens it: it's becomes 'it'\''s', and empty text becomes ''.
std::string shell_quoted(std::string_view text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'') {
      out += "'\\''";
    } else {
      out += c;
    }
  }
  return out + "'";
}

std::optional<std::string> find_pane_id(const json::value& answer) {
  if (answer.is_array()) {
    for (const auto& element : answer.as_array()) {
      if (auto pane = find_pane_id(element)) return pane;
    }
    return std::nullopt;
  }
  if (!answer.is_object()) return std::nullopt;
  const auto& object = answer.as_object();
  // A `pane_id` that is not a string does not end the search: [{"pane_id": 7}, {"pane_id": "p1"}]
  // gives p1.
  if (const auto* own = object.if_contains("pane_id"); own != nullptr && own->is_string()) {
    return std::string(own->get_string());
  }
  for (const auto& member : object) {
    if (auto pane = find_pane_id(member.value())) return pane;
  }
  return std::nullopt;
}

void start_in_terminal(const AgentLaunch& launch) {
  const SplitEnv env = split_env(agent::sandbox_env());
  const std::filesystem::path home = persist::ensure_home_dir();
  const std::filesystem::path script = home / launch.script_name;
  fs::ReplaceOptions options;
  // The owner's execute bit is needed because the terminal is given the script's path as the
  // command to run.
  options.mode = 0700;
  if (auto failure = fs::replace_file(script, terminal_script(launch, env.plain), options)) {
    throw Error("writing " + script.string(), Error::from_errno(failure->error_number));
  }
  // Checked after the write, so the script is there with the desktop off too.
  if (app_client::desktop_disabled()) {
    app_client::open_desktop_log("open " + launch.name + " " + script.string());
    return;
  }
  open_terminal(script, env.secret);
}

model::GuideStart handle_guide_command(agent::PaneLocks& panes, const AgentLaunch& launch) {
  check_kind(launch.kind);
  std::string why_not_herdr;
  try {
    return start_in_herdr(panes, launch);
  } catch (...) {
    // The message must be taken inside the handler, while the exception is still current. The
    // terminal start stands outside it, so its own failure reaches the caller.
    why_not_herdr = current_error().message();
  }
  start_in_terminal(launch);
  return {launch.kind, "terminal", std::nullopt, why_not_herdr};
}

}  // namespace zenip::server::tour
