#pragma once
// Reaching an agent of a session through its terminal: which collaborator carries the
// pushes to a named agent (a subagent is reached through the agent it works for), and
// the answer of `session.reveal`. Focusing a pane is not driven by this build, so
// every agent that is reached answers that its transport could not be started; an
// agent nobody answers to is told as such. `session.probe` is herdr/agent_status.hpp.
#include <optional>
#include <string>
#include <string_view>

#include "core/json.hpp"
#include "model/agent.hpp"

namespace zenip::server {

class ServerState;

// The program that would drive the agents' panes; it cannot be started.
inline constexpr std::string_view transport_off_program = "zenip-herdr-is-off";

struct ReachedAgent {
  std::string name;         // the collaborator whose channel reaches the agent
  model::Notifier channel;  // a copy, with the collaborator's identity as its agent
};

// By name: the first collaborator of that name that has not left, else the last of
// that name; without a name: the first lead that has not left. Then up its `parent`
// chain to the first that has a channel. None when the session or the agent is unknown.
std::optional<ReachedAgent> reaching_collaborator(ServerState& state, std::string_view session_id,
                                                  const std::optional<std::string>& name);

// {"focused": false, "error": ...} for the agent of that name.
json::value reveal_agent(ServerState& state, std::string_view session_id, const std::optional<std::string>& name);

}  // namespace zenip::server
