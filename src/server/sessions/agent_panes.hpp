#pragma once
// Reaching an agent of a session through its terminal: which collaborator carries the
// pushes to a named agent (a subagent is reached through the agent it works for), and
// the answer of `session.reveal`, which asks herdr to focus the agent's pane (an agent
// nobody answers to is told as such). `session.probe` is sessions/agent_status.hpp.
#include <optional>
#include <string>
#include <string_view>

#include "model/shared/agent.hpp"
#include "model/sessions/session_results.hpp"

namespace zenip::server {

class ServerState;

struct ReachedAgent {
  std::string name;         // the collaborator whose channel reaches the agent
  model::Notifier channel;  // a copy, with the collaborator's identity as its agent
};

// By name: the first collaborator of that name that has not left, else the last of
// that name; without a name: the first lead that has not left. Then up its `parent`
// chain to the first that has a channel. None when the session or the agent is unknown.
std::optional<ReachedAgent> reaching_collaborator(ServerState& state, std::string_view session_id,
                                                  const std::optional<std::string>& name);

// Focuses the pane of the agent of that name (`agent focus`, 5 seconds at most):
// focused with the terminal it runs in (the window is not raised here), or not focused
// and why; a pane herdr no longer knows retires its agents. The terminal application
// found around herdr is stored in the agent's identity.
model::RevealResult reveal_agent(ServerState& state, std::string_view session_id, const std::optional<std::string>& name);

}  // namespace zenip::server
