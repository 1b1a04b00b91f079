#pragma once
// Starting an agent for the human: the tour's guide, or an agent for a session's
// document. herdr first: a new workspace, the agent started in its pane, the first
// prompt typed into it, so zenip can push the human's messages there later. When any
// herdr step fails, a terminal window instead: a script in the home folder run by
// `x-terminal-emulator`, whose agent is told to wait with `zenip wait`. Nothing is
// recorded in the server; the agent attaches itself as its prompt says.
//
// Secrets of the environment handed on (sandbox_env) reach herdr and the terminal only
// through their own environment: never their command line, never the script.
//
// Blocking (herdr runs, the script write): call it on the blocking pool.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "agent/herdr_run.hpp"
#include "core/json.hpp"
#include "model/pages/guide.hpp"

namespace zenip::server::tour {

// What is to be started.
struct AgentLaunch {
  std::filesystem::path folder;  // the agent's working folder
  std::string label;             // the herdr workspace's label
  std::string name;              // the agent's name in herdr, in errors and the desktop log
  std::string session;           // handed to the prompt
  std::string kind;              // claude, codex or opencode
  std::function<std::string(const std::string& session, bool in_herdr)> prompt;
  std::string script_name;  // the terminal script's file name in the home folder
};

// Fails at once with "zenip cannot start <kind>, one of claude, opencode, codex" for
// any other kind; a herdr failure only leads to the terminal, whose failure is the
// error. `panes`: the server's pane locks (the prompt is typed holding its pane's).
model::GuideStart handle_guide_command(agent::PaneLocks& panes, const AgentLaunch& launch);

// Writes the script (mode 0700) and opens it in a terminal window; with the desktop
// off, logs "open <name> <script>" to desktop.log instead.
void start_in_terminal(const AgentLaunch& launch);

// The first string `pane_id` in herdr's answer, depth first in document order (an
// object's own string `pane_id` before its members').
std::optional<std::string> find_pane_id(const json::value& answer);

// The text put in single quotes for sh: each ' becomes '\''.
std::string shell_quoted(std::string_view text);

}  // namespace zenip::server::tour
