#include "integrations/report.hpp"

#include "integrations/find_program.hpp"
#include "integrations/hooks.hpp"
#include "integrations/switches.hpp"
#include "settings/settings.hpp"

namespace zenip::integrations {
namespace {

model::DetectedTool detected_tool(const settings::ToolDetection& tool) {
  model::DetectedTool out{tool.found, std::nullopt, tool.version, tool.install};
  if (tool.path) out.path = path_text(*tool.path);
  return out;
}

model::DetectedAgent detected_agent(const settings::AgentDetection& agent) {
  model::DetectedAgent out{agent.id, agent.name, detected_tool(agent.tool), std::nullopt, agent.account, {}};
  if (agent.signed_in != settings::SignIn::unknown) out.signed_in = agent.signed_in == settings::SignIn::yes;
  for (const auto& integration : agent.connected) out.connected.push_back({integration.id, integration.on});
  return out;
}

}  // namespace

model::SetupReport detection_report(const settings::SetupDetection& setup) {
  model::SetupReport report;
  for (const auto& agent : setup.agents) report.agents.push_back(detected_agent(agent));
  report.herdr = detected_tool(setup.herdr);
  report.sandbox = setup.sandbox;
  return report;
}

model::SetupReport detect_report() {
  const config::Config config = settings::load_config_or_default();
  auto finder = [](std::string_view program) { return agent_search_path(program); };
  auto enabled = [&config](std::string_view id) { return integration_enabled(config, id); };
  return detection_report(settings::detect_setup(finder, enabled));
}

}  // namespace zenip::integrations
