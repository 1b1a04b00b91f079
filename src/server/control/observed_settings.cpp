/*
 * Works out the model, effort and permission an agent is running with from what it leaves behind.
 * The agent's tool decides the source: opencode is read from its pane and matched with the cached
 * models, Claude Code from its transcript with the stored settings filling gaps.
 */
#include "server/control/observed_settings.hpp"

#include "agent/claude_transcript.hpp"
#include "agent/herdr.hpp"
#include "server/control/capabilities.hpp"
#include "server/control/catalog.hpp"
#include "server/control/screen_readers.hpp"

namespace zenip::server::control {

namespace {

// What OpenCode's status line shows, against the catalog's models.
std::optional<model::Settings> opencode_settings(CatalogState& catalog, const model::Collaborator& agent) {
  if (agent.role == model::Role::subagent || !agent.channel) return std::nullopt;
  const auto pane = agent_pane(agent);
  auto screen = pane ? agent::read_agent_pane_text(*pane) : std::nullopt;
  if (!screen) return std::nullopt;
  // The three lists run in parallel: the same index stands for the same model in each.
  std::vector<std::string> ids, names;
  std::vector<std::vector<std::string>> variants;
  for (const auto& model : cached_opencode_models(catalog)) {
    ids.push_back(model.id);
    names.push_back(model.name);
    variants.push_back(model.variants);
  }
  auto shown = opencode_model_and_variant(*screen, ids, names, variants);
  if (!shown) return std::nullopt;
  return model::Settings{shown->model, shown->effort, std::nullopt};
}

}  // namespace

std::optional<model::Settings> observed_agent_settings(CatalogState& catalog, const model::Collaborator& agent) {
  if (agent_tool_of(agent) == AgentTool::opencode) return opencode_settings(catalog, agent);
  if (agent_tool_of(agent) != AgentTool::claude || !agent.agent.session) return std::nullopt;
  auto transcript = agent::find_claude_transcript(*agent.agent.session);
  if (!transcript) return std::nullopt;
  const model::Settings& stored = agent.control.settings;
  // Passing `switched_at` keeps entries from before the last switch from overruling the settings
  // stored by it.
  const auto read = agent::read_transcript_settings(*transcript, agent.control.switched_at);
  model::Settings seen;
  // Model and effort are taken as a pair. A transcript with a model but no effort leaves the
  // effort empty, since the stored one may belong to another model.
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
