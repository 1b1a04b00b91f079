#pragma once
// Switching an agent's model, effort or permission mode the way a person at its
// keyboard would: typing the agent tool's slash command, walking its menu, reading the
// pane to see what happened. Claude Code is restarted with the new settings on its
// command line instead when its menus fail or the mode "full" is involved. Blocks
// (herdr runs and pauses): call on the blocking pool.
#include <optional>
#include <string>
#include <vector>

#include "model/agents/collaborator.hpp"
#include "model/agents/control.hpp"

namespace zenip::server {
class ServerState;
}

namespace zenip::server::control {

struct SwitchOutcome {
  std::optional<std::string> restarted;  // "--resume" when Claude Code was restarted
  std::optional<std::string> failure;    // why the switch failed
};

SwitchOutcome switch_agent_setting(ServerState& state, const std::string& session_id,
                                   const model::Collaborator& agent, const model::Settings& requested,
                                   const model::Settings& current);

// Claude Code's new arguments for a restart: the old ones without what the restart
// replaces (and without the skip-permission flags unless the new mode is "full"),
// then --resume <session> and the settings.
std::vector<std::string> restart_arguments(const std::vector<std::string>& old_arguments,
                                           const std::string& session, const model::Settings& settings);

// Ends the Claude Code process of the agent's pane and starts it again in the pane,
// resuming its session with `settings`. Fails with the restart's message.
void restart_claude_code(ServerState& state, const std::string& session_id, const std::string& pane,
                         const model::Collaborator& agent, const model::Settings& settings);

}  // namespace zenip::server::control
