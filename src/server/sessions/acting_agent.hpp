#pragma once
// Under which agent name a calling process acts in a session: its own collaborator's
// name, or with `--as <name>` a subagent of it, created on first use. Subagents write
// with `--as`, or the server cannot tell them from their agent.
#include <optional>
#include <string>

#include "model/shared/agent.hpp"

namespace zenip::server {

class ServerState;

// None without a session, or for a caller that is no agent of it and gives no `as`.
// The acting agent is marked as having acted (`wrote` set, `ephemeral` and `starting`
// cleared). Fails on an `as` that is no agent name, and "--as <name> writes as a
// subagent, but this process is no agent of session `<name>`". One commit step; the
// store is saved whenever a session id is given.
std::optional<std::string> resolve_acting_agent(ServerState& state, const std::optional<std::string>& session_id,
                                                const model::AgentIdentity& identity,
                                                const std::optional<std::string>& as);

}  // namespace zenip::server
