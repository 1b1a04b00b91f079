#pragma once
// The state steps of the notifier: which panes to ask herdr about, recording what
// herdr says an agent in a pane is doing (the working, asking, done or idle state that
// follows is derived by sessions/agent_states.hpp), and the live agents whose context
// left is read, and settling the sessions whose ephemeral agents' time is up. Each
// takes the state lock itself for one short step.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/agents/collaborator.hpp"

namespace zenip::server {
class ServerState;
}

namespace zenip::server::notify {

// (session id, pane): for every session not closed, the pane of each present
// collaborator that is no subagent, then of each activity's agent; each pair once.
std::vector<std::pair<std::string, std::string>> notifier_agents(ServerState& state);

// Records herdr's status for the agents and activities in that pane (empty: herdr
// named no state, which leaves them with none), derives the
// session's agent states again, and broadcasts `agent_status` when a status changed.
void set_agent_state(ServerState& state, std::string_view session_id, std::string_view pane,
                     std::string_view status);

// Settles, at the current time, the agents of every session that holds an ephemeral
// agent whose time is up: the lock is taken to find them, then once per session.
void reconcile_ephemeral_sessions(ServerState& state);

// A copy of every present collaborator of every session not closed, with its session id.
std::vector<std::pair<std::string, model::Collaborator>> live_agents(ServerState& state);

}  // namespace zenip::server::notify
