#pragma once
// Steering a running agent from outside: stopping its turn, switching its model,
// effort or permission mode (at once when it idles, after its turn when it works),
// telling what can be switched, and starting a new agent beside the session's lead in
// a new herdr tab. Each runs herdr and pauses between keys: call them on the blocking
// pool. Failures are zenip::Error with the texts the methods answer.
#include <functional>
#include <optional>
#include <string>

#include "model/shared/agent.hpp"
#include "model/agents/control.hpp"
#include "model/agents/control_params.hpp"
#include "model/agents/control_results.hpp"

namespace zenip::server {
class ServerState;
}

namespace zenip::server::control {

// `agent.control` once its session is found: the agent stopped, or the agent switched
// and the outcome.
model::ControlResult handle_agent_control_request(ServerState& state, const std::string& session_id,
                                         const model::ControlParams& params);

// Switches the agent now and reports the outcome as `switched` or `not_switched`
// notices; silent when the agent is gone. Also what a pending switch runs once the
// agent's turn ended.
void handle_agent_control(ServerState& state, const std::string& session_id, const std::string& name,
                          const model::Settings& requested, const std::optional<std::string>& by,
                          const std::optional<std::string>& thread);

// Starts herdr's `agent get` for (session id, agent name) on a task of its own and
// returns at once; what it finds is stored, its outcome dropped.
using BackgroundProbe = std::function<void(const std::string& session_id, const std::string& name)>;

// `agent.controls` once its session is found. A Claude Code agent whose own session id
// is not known gets one background probe per server run.
model::ControlsResult agent_controls(ServerState& state, const std::string& session_id, const std::string& name,
                                     const BackgroundProbe& probe_in_background);

// `agent.start` once its session is found: the new agent's name.
std::string start_agent(ServerState& state, const std::string& session_id, const model::AgentStartParams& params);

}  // namespace zenip::server::control
