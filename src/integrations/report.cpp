#include "integrations/report.hpp"

#include "integrations/find_program.hpp"
#include "integrations/hooks.hpp"
#include "integrations/switches.hpp"
#include "settings/settings.hpp"

namespace zenip::integrations {
namespace {

void add_tool(json::object& out, const settings::ToolDetection& tool, bool with_install) {
  out["found"] = tool.found;
  if (tool.path) out["path"] = path_text(*tool.path);
  if (tool.version) out["version"] = *tool.version;
  if (with_install) out["install"] = tool.install;
}

json::object agent_json(const settings::AgentDetection& agent) {
  json::object out{{"id", agent.id}, {"name", agent.name}};
  add_tool(out, agent.tool, true);
  if (agent.signed_in != settings::SignIn::unknown) out["signed_in"] = agent.signed_in == settings::SignIn::yes;
  if (agent.account) out["account"] = *agent.account;
  json::array connected;
  for (const auto& integration : agent.connected) {
    connected.push_back(json::object{{"id", integration.id}, {"on", integration.on}});
  }
  out["connected"] = std::move(connected);
  return out;
}

}  // namespace

json::object detection_report(const settings::SetupDetection& setup) {
  json::array agents;
  for (const auto& agent : setup.agents) agents.push_back(agent_json(agent));
  json::object herdr;
  add_tool(herdr, setup.herdr, true);
  json::object report{{"agents", std::move(agents)}, {"herdr", std::move(herdr)}};
  if (setup.sandbox) report["sandbox"] = *setup.sandbox;
  return report;
}

json::object detect_report() {
  const config::Config config = settings::load_config_or_default();
  auto finder = [](std::string_view program) { return agent_search_path(program); };
  auto enabled = [&config](std::string_view id) { return integration_enabled(config, id); };
  return detection_report(settings::detect_setup(finder, enabled));
}

}  // namespace zenip::integrations
