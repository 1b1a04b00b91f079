#pragma once
// Which session a calling agent works in. An agent names no session on most calls;
// its identity (pane, else its tool's session id) finds the collaborator it runs as.
#include <optional>
#include <string>

#include "model/shared/agent.hpp"
#include "model/sessions/session.hpp"

namespace zenip::server {

class ServerState;

// The session's collaborator that is the caller: among those that have not left and
// are no subagents, in order, the first whose pane key (its identity's pane, else
// its channel's target) equals the caller's pane; failing that, the first whose
// identity's session equals the caller's session. None otherwise. No lock.
const model::Collaborator* find_agent_collaborator(const model::Session& session,
                                                   const model::AgentIdentity& caller);

// The id of the first live session (store order) in which the caller is a
// collaborator; none otherwise. Takes the state lock.
std::optional<std::string> session_of_agent(ServerState& state, const model::AgentIdentity& caller);

// The session an agent method works on: the named one, else the live one the caller
// works in, else the only live one.
std::string caller_session(ServerState& state, const std::optional<std::string>& session,
                           const model::AgentIdentity& caller);

}  // namespace zenip::server
