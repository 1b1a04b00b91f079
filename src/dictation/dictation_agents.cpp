/*
 * Decides which agent command a dictation task gets; an empty optional means that the task is off.
 * The overloads without parameters load the settings and the transition state and pass them to the
 * overloads that hold the rules. Callers hand the chosen agent to dictation_agent_run, which only
 * packs the run and does not start it.
 */
#include "dictation/dictation_agents.hpp"

#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/env_setting.hpp"
#include "core/home_path.hpp"
#include "core/text.hpp"
#include "settings/migrate.hpp"
#include "integrations/offers.hpp"
#include "settings/settings.hpp"

namespace zenip::dictation {
namespace {

// An unset flag counts as no. Code that must tell unset from an explicit no compares with false
// instead, as index_agent_choice does.
bool is_yes(const config::Flag& flag) { return flag.has_value() && *flag; }

// ZENIP_INDEX_DICTIONARY when set and valid UTF-8.
std::optional<std::string> index_variable() {
  const char* value = std::getenv("ZENIP_INDEX_DICTIONARY");
  if (value == nullptr || !text::is_valid_utf8(value)) return std::nullopt;
  return std::string(value);
}

std::optional<std::chrono::milliseconds> wait_for_tests() {
  const auto ms = env_number("ZENIP_DICTATION_AGENT_MS");
  // Zero passes as a wait of 0 ms; a negative number counts as not set.
  if (!ms || *ms < 0) return std::nullopt;
  return std::chrono::milliseconds(*ms);
}

}  // namespace

integrations::AgentRun dictation_agent_run(const AgentChoice& agent, std::chrono::seconds limit, std::string prompt,
                                           std::string input, bool thinking) {
  return integrations::AgentRun{
      .limit = limit,
      .agent = agent,
      .prompt = std::move(prompt),
      .input = std::move(input),
      .thinking = thinking,
      .wait = wait_for_tests(),
  };
}

bool transition_pending() { return settings::predates_settings_migration(); }

AgentChoice builtin_claude_choice(std::string_view model) {
  return AgentChoice{"claude " + std::string(model), integrations::claude_command(model)};
}

std::optional<AgentChoice> find_agent(const config::Config& config, std::string_view name) {
  auto found = config.agents.find(std::string(name));
  if (found == config.agents.end() || found->second.command.empty()) return std::nullopt;
  return AgentChoice{std::string(name), found->second.command};
}

// While the transition is pending the settings are not consulted, so even a `cleanup` set to no
// still yields the built-in choice.
std::optional<AgentChoice> cleanup_agent_choice(const config::Config& config, bool pending) {
  if (pending) return builtin_claude_choice("haiku");
  const auto& dictation = config.dictation;
  if (!dictation || !is_yes(dictation->cleanup) || !dictation->cleanup_agent) return std::nullopt;
  return find_agent(config, *dictation->cleanup_agent);
}

// Learning has no agent setting of its own and borrows the clean-up's. It therefore needs `learn`,
// Jev and the clean-up all switched on, and stops when any of them is off.
std::optional<AgentChoice> learn_agent_choice(const config::Config& config, bool pending) {
  if (pending) return builtin_claude_choice("haiku");
  const auto& dictation = config.dictation;
  if (!dictation || !is_yes(dictation->learn)) return std::nullopt;
  if (!config.jev || !is_yes(config.jev->enabled)) return std::nullopt;
  if (!is_yes(dictation->cleanup) || !dictation->cleanup_agent) return std::nullopt;
  return find_agent(config, *dictation->cleanup_agent);
}

// The variable "0" switches indexing off before anything else is looked at. Another value can
// stand in for `index`, but not for `index_agent`. With `index` false, the variable "1" and an
// agent named, that agent is looked up in normal operation; while the transition is pending the
// same settings give none, because there an explicit false wins.
std::optional<AgentChoice> index_agent_choice(const config::Config& config, bool pending) {
  auto variable = index_variable();
  if (variable == "0") return std::nullopt;
  const auto& dictation = config.dictation;
  config::Flag index = dictation ? dictation->index : std::nullopt;
  if (pending) {
    if (index == false) return std::nullopt;
    return builtin_claude_choice("sonnet");
  }
  if ((is_yes(index) || variable) && dictation && dictation->index_agent) {
    return find_agent(config, *dictation->index_agent);
  }
  return std::nullopt;
}

std::optional<AgentChoice> cleanup_agent_choice() {
  return cleanup_agent_choice(settings::load_config_or_default(), transition_pending());
}
std::optional<AgentChoice> learn_agent_choice() {
  return learn_agent_choice(settings::load_config_or_default(), transition_pending());
}
std::optional<AgentChoice> index_agent_choice() {
  return index_agent_choice(settings::load_config_or_default(), transition_pending());
}

std::optional<std::filesystem::path> superwhisper_recordings_dir() {
  bool pending = transition_pending();
  auto config = settings::load_config_or_default();
  // Tested before the variable is read, so ZENIP_SUPERWHISPER_DIR can move the folder but not
  // switch the lookup on.
  if (!pending && !(config.superwhisper && is_yes(config.superwhisper->enabled))) return std::nullopt;
  if (const char* variable = std::getenv("ZENIP_SUPERWHISPER_DIR")) return std::filesystem::path(variable);
  std::string folder = "~/Documents/superwhisper/recordings";
  // The section is tested again because a pending transition gets here without one.
  if (config.superwhisper && config.superwhisper->recordings) folder = *config.superwhisper->recordings;
  return std::filesystem::path(home_path::expanded(folder));
}

}  // namespace zenip::dictation
