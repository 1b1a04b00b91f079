#include "server/control/observed_settings.hpp"

#include "agent/claude_transcript.hpp"
#include "server/control/capabilities.hpp"

namespace zenip::server::control {

std::optional<model::Settings> observed_agent_settings(const model::Collaborator& agent) {
  if (agent_tool_of(agent) != AgentTool::claude || !agent.agent.session) return std::nullopt;
  auto transcript = agent::find_claude_transcript(*agent.agent.session);
  if (!transcript) return std::nullopt;
  const model::Settings& stored = agent.control.settings;
  const auto read = agent::read_transcript_settings(*transcript, agent.control.switched_at);
  model::Settings seen;
  if (read && read->model) {
    seen.model = read->model;
    seen.effort = read->effort;
  } else {
    seen.model = stored.model;
    seen.effort = stored.effort;
  }
  seen.permission = read && read->permission ? read->permission : stored.permission;
  if (!seen.model && !seen.effort && !seen.permission) return std::nullopt;
  return seen;
}

}  // namespace zenip::server::control
