#pragma once
// The delivery half of `agent.forward`: the message passed on is typed into the
// receiver's pane as one line saying who passed it on, and the answer tells whether it
// arrived, was held back, or failed.
#include "model/agents/agent_results.hpp"
#include "server/agent_feature/agent_threads.hpp"

namespace zenip::server::pushes {

// Blocks on herdr: call it from the blocking pool.
model::AgentForwardResult deliver_forward(ServerState& state, const ForwardResult& forward);

}  // namespace zenip::server::pushes
