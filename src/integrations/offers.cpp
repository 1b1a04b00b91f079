/*
 * Turns a fixed table of agent tools into offers: each tool found on the agent search path is
 * combined with its models into a name, a label and a command line. missing_offer picks one of
 * these by name for a setting whose agent is not configured yet, while agent_tool_entries lists
 * the whole table, installed or not.
 */
#include "integrations/offers.hpp"

#include <fmt/format.h>

#include "integrations/find_program.hpp"
#include "settings/catalogue.hpp"
#include "settings/settings.hpp"

namespace zenip::integrations {
namespace {

using settings::SettingKind;
using settings::SettingSpec;
using settings::setting_spec;
using settings::load_config_or_default;

struct ToolModel {
  std::string_view id;
  std::string_view label;
};

// A tool without a choice of models gets one blank model, so the loop in agent_offers still makes
// one offer, named just "codex". Claude gives "claude-haiku" and "claude-sonnet".
std::vector<ToolModel> models_of(std::string_view tool) {
  if (tool == "claude") return {{"haiku", "Haiku"}, {"sonnet", "Sonnet"}};
  return {{"", ""}};
}

}  // namespace

const std::vector<AgentTool>& agent_tools() {
  static const std::vector<AgentTool> tools = {
      {"claude", "Claude Code", "Anthropic", "claude"},
      {"codex", "Codex", "OpenAI", "codex"},
      {"opencode", "opencode", "the provider set in opencode", "opencode"},
  };
  return tools;
}

// The last word is a flag that still needs its value, so the prompt must be the next word
// appended.
std::vector<std::string> claude_command(std::string_view model) {
  // The two empty words are arguments of their own: no tools, no setting sources.
  return {"claude", "-p", "--model", std::string(model), "--tools", "", "--no-session-persistence",
          "--setting-sources", "", "--strict-mcp-config", "--system-prompt"};
}

std::vector<std::string> one_shot_command(std::string_view id) {
  if (id == "claude") return claude_command("haiku");
  if (id == "codex") return {"codex", "exec", "--skip-git-repo-check"};
  return {"opencode", "run"};
}

std::vector<AgentOffer> agent_offers() {
  std::vector<AgentOffer> offers;
  for (const AgentTool& tool : agent_tools()) {
    if (!integrations::agent_search_path(tool.program)) continue;
    for (const ToolModel& model : models_of(tool.id)) {
      AgentOffer offer;
      offer.name = model.id.empty() ? std::string(tool.id) : fmt::format("{}-{}", tool.id, model.id);
      offer.label = model.label.empty() ? std::string(tool.label) : fmt::format("{} ({})", tool.label, model.label);
      offer.provider = tool.provider;
      offer.command = model.id.empty() ? one_shot_command(tool.id) : claude_command(model.id);
      offers.push_back(std::move(offer));
    }
  }
  return offers;
}

// An agent already configured under the name is left alone. The program search comes last, after
// the cheaper tests.
std::optional<AgentOffer> missing_offer(std::string_view key, const json::value& value) {
  const SettingSpec* spec = setting_spec(key);
  if (spec == nullptr || spec->kind != SettingKind::agent) return std::nullopt;
  if (!value.is_string() || value.get_string().empty()) return std::nullopt;
  std::string name(value.get_string());
  if (load_config_or_default().agents.contains(name)) return std::nullopt;
  for (AgentOffer& offer : agent_offers()) {
    // The list is a temporary of this loop, so the match can be moved out.
    if (offer.name == name) return std::move(offer);
  }
  return std::nullopt;
}

std::vector<model::AgentToolEntry> agent_tool_entries(const config::Config& config) {
  std::vector<model::AgentToolEntry> entries;
  for (const AgentTool& tool : agent_tools()) {
    model::AgentToolEntry entry{std::string(tool.id), std::string(tool.label), std::string(tool.provider),
                                std::string(tool.program), std::nullopt, one_shot_command(tool.id), std::nullopt};
    if (auto found = integrations::agent_search_path(tool.program)) entry.path = found->string();
    // Matched by the tool's id alone: an agent named "claude-haiku" does not count as the command
    // for "claude".
    auto configured = config.agents.find(std::string(tool.id));
    if (configured != config.agents.end()) entry.configured = configured->second.command;
    entries.push_back(std::move(entry));
  }
  return entries;
}

}  // namespace zenip::integrations
