#pragma once
// Asking herdr about one attached agent on demand (`herdr agent get <pane>`, 5 s) and
// writing what it says into the agent's identity: its status, terminal title, name
// and the agent tool's own session. A pane herdr reports gone ends the agent's
// membership at once. Serves `session.probe`. Blocks on herdr: call it from the
// blocking pool.
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "model/shared/agent.hpp"
#include "model/sessions/session_results.hpp"
#include "server/herdr/transport_failure.hpp"

namespace zenip::server {

class ServerState;

// The refreshed identity, or why herdr could not tell. Without a name: the lead.
std::variant<model::AgentIdentity, herdr::TransportFailure> agent_status_from_transport(
    ServerState& state, std::string_view session_id, const std::optional<std::string>& name);

// The `session.probe` answer: the agent's identity and reachable, or not reachable,
// whether its pane is gone and why.
model::ProbeResult probe_answer(ServerState& state, std::string_view session_id, const std::optional<std::string>& name);

// Replaces the agent's identity when it differs, with the session's update event.
void update_agent_identity(ServerState& state, std::string_view session_id, std::string_view name,
                           const model::AgentIdentity& identity);

}  // namespace zenip::server
