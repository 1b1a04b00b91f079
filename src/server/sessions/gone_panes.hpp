#pragma once
// An agent whose terminal pane is gone has left its session: whoever learns it (a push
// that found no pane, the notifier, a status read of herdr) retires the agents of that
// pane here.
#include <string_view>

namespace zenip::server {

class ServerState;

// Retires the session's agents that work in that pane (identity pane, else channel
// target), each with a log line "<name> left session <id>, its pane <pane> is gone".
void remove_agent_of_gone_pane(ServerState& state, std::string_view session_id, std::string_view pane);

}  // namespace zenip::server
