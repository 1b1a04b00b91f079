/*
 * Switches integrations on and off by id and reports the state of each. Enabling writes the inputs
 * and feature flags to the settings, or for the skill, the command link and the hooks, runs their
 * installer; disabling takes the matching step back. integration_entries loads the configuration
 * once and asks for each id whether it is enabled and ready. The ids are compared as text in
 * several places here, so the small predicates and the branches have to agree on them.
 */
#include "integrations/integration_switch.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>

#include <fmt/format.h>

#include "core/error.hpp"
#include "core/fs.hpp"
#include "core/fs_ops.hpp"
#include "core/home_path.hpp"
#include "core/text.hpp"
#include "integrations/command_link.hpp"
#include "integrations/find_program.hpp"
#include "integrations/hooks.hpp"
#include "integrations/switches.hpp"
#include "settings/agents.hpp"
#include "settings/catalogue.hpp"
#include "settings/change.hpp"
#include "integrations/neighbours.hpp"
#include "integrations/secrets.hpp"
#include "settings/settings.hpp"

namespace zenip::integrations {
namespace {

using settings::SettingValue;
using settings::SettingSpec;
using settings::setting_spec;
using settings::set_setting;
using settings::read_config_table;
using settings::resolve_setting;
using settings::integration_field_default;
using settings::jev_web_domain;
using settings::load_config_or_default;
using settings::parse_agent_command;
using settings::public_gitlab_host;

// The order here is the order of integration_entries. A new id also needs a branch in
// enable_integration and disable_integration, which throw for an id they do not know;
// integration_ready would answer true for it.
constexpr std::array<std::string_view, 18> all_integration_ids = {
    "github",   "gitlab", "jira",         "confluence",   "linear",         "slack",
    "figma",    "jev",    "superwhisper", "claude-hooks", "opencode",       "skill",
    "command",  "herdr",  "editors",      "agent-claude", "agent-codex",    "agent-opencode",
};

// The strict test, for features that must be asked for by name: "learn" and "dictation", which
// write dictation settings.
bool names_feature(const std::vector<std::string>& features, std::string_view word) {
  return std::find(features.begin(), features.end(), word) != features.end();
}

// On when the features name it, or when no features are given at all.
bool wants_feature(const std::vector<std::string>& features, std::string_view word) {
  // With no features, "chips" is on; with only "pull-requests" given, "chips" is off, and enabling
  // github writes that false over an earlier true.
  return features.empty() || names_feature(features, word);
}

// A blank input counts as not given, so callers can keep the stored value or use a default.
std::optional<std::string> input_of(const IntegrationInputs& inputs, std::string_view name) {
  auto found = inputs.find(std::string(name));
  if (found == inputs.end()) return std::nullopt;
  std::string_view trimmed = text::trim(found->second);
  if (trimmed.empty()) return std::nullopt;
  return std::string(trimmed);
}

void write_flag(std::string key, bool on) { set_setting(key, SettingValue{on}); }
void write_setting_text(std::string key, std::string value) { set_setting(key, SettingValue{std::move(value)}); }

[[noreturn]] void unknown_integration(std::string_view id) { throw Error(fmt::format("there is no integration {}", id)); }

// Decides two things: integration_ready asks for the secret of these ids, and disable_integration
// deletes it. An id left out here would keep its secret when switched off.
bool secret_kept_in_keychain(std::string_view id) {
  return id == "jev" || id == "slack" || id == "figma" || id == "linear";
}

// Disabling these ids only sets their flag to false. Other settings, such as jira.site or
// gitlab.hosts, stay for the next time.
bool switched_by_flag_alone(std::string_view id) {
  return id == "github" || id == "gitlab" || id == "jira" || id == "confluence" || id == "herdr" ||
         id == "editors" || id == "superwhisper";
}

// Every id but "opencode" maps to claude, so callers check the id first.
integrations::Agent hook_agent(std::string_view id) {
  return id == "opencode" ? integrations::Agent::opencode : integrations::Agent::claude;
}

// The recordings folder as dictation reads it: the override as it stands (a "~" in it
// is a folder of that name), else the file's or the default folder with a leading "~/"
// expanded.
std::optional<std::filesystem::path> recordings_folder() {
  // A variable that is set but empty still wins and gives an empty path, not the configured
  // folder.
  if (const char* variable = std::getenv("ZENIP_SUPERWHISPER_DIR")) return std::filesystem::path(variable);
  const SettingSpec* spec = setting_spec("superwhisper.recordings");
  if (spec == nullptr) return std::nullopt;
  toml::Value table;
  // When the settings file cannot be read, the table stays empty and the setting is resolved
  // without the file's values.
  try {
    table = read_config_table();
  } catch (const Error&) {
  }
  json::value value = resolve_setting(*spec, table).value;
  if (!value.is_string() || value.get_string().empty()) return std::nullopt;
  return std::filesystem::path(home_path::expanded(value.get_string()));
}

// Looks up only the first word of the command and does not run it: for "codex --flag" it searches
// for "codex".
bool agent_command_runs(const config::Config& config, std::string_view name) {
  auto agent = config.agents.find(std::string(name));
  if (agent == config.agents.end() || agent->second.command.empty()) return false;
  return integrations::agent_search_path(agent->second.command.front()).has_value();
}

// The command comes from the input, else from the field's default, else it is empty text, and is
// split into words before it is stored.
void enable_agent(std::string_view id, const IntegrationInputs& inputs) {
  std::string text = input_of(inputs, "command").value_or(integration_field_default(id, "command").value_or(""));
  std::vector<std::string> words = parse_agent_command(json::value(text));
  // Dropping the 6 characters of "agent-" turns "agent-codex" into the setting
  // "agents.codex.command". Callers must have checked the prefix.
  set_setting(fmt::format("agents.{}.command", id.substr(6)), SettingValue{std::move(words)});
}

void enable_command_link() {
  integrations::LinkOutcome outcome = integrations::install_command_link();
  // Not linked is a failure the human must see, not a quiet success.
  if (!std::holds_alternative<integrations::link::Linked>(outcome)) {
    throw Error(integrations::link_outcome_message(outcome));
  }
}

void disable_command_link() {
  // Without a link in place there is nothing to remove, so disabling again ends quietly.
  if (!integrations::command_link_installed()) return;
  fs::remove_file(integrations::command_link_path());
}

}  // namespace

std::span<const std::string_view> integration_ids() { return all_integration_ids; }

// The name of the outside service an integration's data goes to; ids without a branch, such as
// "herdr" or "skill", give nothing.
std::optional<std::string> integration_sends_to(std::string_view id) {
  if (id == "jira" || id == "confluence") return "Atlassian";
  if (id == "slack") return "Slack";
  if (id == "figma") return "Figma";
  if (id == "github") return "GitHub";
  if (id == "gitlab") return "GitLab";
  if (id == "linear") return "Linear";
  if (id == "jev") return std::string(jev_web_domain);
  return std::nullopt;
}

// Ready means that the secret, program or folder the integration needs can be found. No request is
// made here and no sign-in is tested, so a tool that is installed but signed out still counts as
// ready.
bool integration_ready(const config::Config& config, std::string_view id) {
  if (secret_kept_in_keychain(id)) return integrations::read_integration_secret(id).has_value();
  if (id == "jira" || id == "confluence") return integrations::agent_search_path("acli").has_value();
  if (id == "github") return integrations::agent_search_path("gh").has_value();
  if (id == "gitlab") return integrations::agent_search_path("glab").has_value();
  if (id == "herdr") return integrations::find_herdr(config.herdr).has_value();
  if (id == "superwhisper") {
    auto folder = recordings_folder();
    std::error_code error;
    // Passing `error` makes a missing or unreadable folder answer false instead of throwing.
    return folder && fs::is_directory(*folder, error);
  }
  if (id == "agent-claude" || id == "agent-codex" || id == "agent-opencode") {
    return agent_command_runs(config, id.substr(6));
  }
  // Reached by editors, skill, command and the two hook ids, which have no test here, and by
  // unknown ids.
  return true;
}

std::vector<model::IntegrationEntry> integration_entries() {
  config::Config config = load_config_or_default();
  std::vector<model::IntegrationEntry> entries;
  for (std::string_view id : integration_ids()) {
    bool enabled = integrations::integration_enabled(config, id);
    // A disabled integration is reported as ready without a look, which spares the keychain and
    // program searches. `ready` therefore says something only when `enabled` is true.
    entries.push_back({std::string(id), enabled, enabled ? integration_ready(config, id) : true, integration_sends_to(id)});
  }
  return entries;
}

// In each branch that writes settings, the enabled flag goes last: if an earlier write throws, the
// integration is not switched on half configured. Writes already made are not taken back.
void enable_integration(const CheckNeighbours& neighbours, std::string_view id,
                        const std::vector<std::string>& features, const IntegrationInputs& inputs) {
  if (id == "jev") {
    write_flag("jev.detect", wants_feature(features, "detect"));
    // Only ever turns learning on. Enabling without "learn" leaves an earlier choice as it is.
    if (names_feature(features, "learn")) write_flag("dictation.learn", true);
    write_flag("jev.enabled", true);
  } else if (id == "jira") {
    // Without a site the stored one stays. The copy for dictation needs both a site and the
    // feature by name.
    if (auto site = input_of(inputs, "site")) {
      write_setting_text("jira.site", *site);
      if (names_feature(features, "dictation")) write_setting_text("dictation.jira_site", *site);
    }
    write_flag("jira.chips", wants_feature(features, "chips"));
    write_flag("jira.enabled", true);
  } else if (id == "confluence") {
    if (auto site = input_of(inputs, "site")) write_setting_text("confluence.site", *site);
    write_flag("confluence.enabled", true);
  } else if (id == "github") {
    write_flag("github.chips", wants_feature(features, "chips"));
    write_flag("github.pull_requests", wants_feature(features, "pull-requests"));
    write_flag("github.enabled", true);
  } else if (id == "gitlab") {
    // Unlike the jira site, the host is written every time: a blank input stores the public host
    // as the only entry of the list.
    std::string host = input_of(inputs, "host").value_or(std::string(public_gitlab_host));
    set_setting("gitlab.hosts", SettingValue{std::vector<std::string>{host}});
    write_flag("gitlab.enabled", true);
  } else if (id == "figma") {
    if (auto file = input_of(inputs, "file")) write_setting_text("figma.file", *file);
    write_flag("figma.enabled", true);
  } else if (id == "herdr") {
    if (auto path = input_of(inputs, "path")) write_setting_text("herdr.path", *path);
    write_flag("herdr.enabled", true);
  } else if (id == "superwhisper") {
    if (auto folder = input_of(inputs, "folder")) write_setting_text("superwhisper.recordings", *folder);
    write_flag("superwhisper.enabled", true);
  } else if (id == "slack" || id == "linear" || id == "editors") {
    write_flag(fmt::format("{}.enabled", id), true);
  } else if (id == "skill") {
    const auto& install_skill = neighbours.install_skill;
    // The installer comes from the caller and may be empty; calling an empty std::function would
    // throw std::bad_function_call instead of this message.
    if (!install_skill) throw Error(integrations::not_available("installing the agent skill"));
    install_skill(1, false);
  } else if (id == "command") {
    enable_command_link();
  } else if (id == "claude-hooks" || id == "opencode") {
    // `yes` is set because switching on is already the consent, so confirm_changes asks nothing.
    // No path means the agent's default place.
    integrations::Install install{.agent = hook_agent(id), .path = std::nullopt, .dry_run = false, .yes = true};
    integrations::install_agent_hooks(install);
  } else if (id.starts_with("agent-")) {
    // Matches by prefix, so this branch does not check that the id is in the list.
    enable_agent(id, inputs);
  } else {
    unknown_integration(id);
  }
}

void disable_integration(const CheckNeighbours& neighbours, std::string_view id) {
  if (id == "skill") {
    const auto& remove_skill = neighbours.remove_skill;
    if (!remove_skill) throw Error(integrations::not_available("removing the agent skill"));
    remove_skill();
  } else if (id == "command") {
    disable_command_link();
  } else if (id == "claude-hooks" || id == "opencode") {
    integrations::install_agent_hooks(integrations::Uninstall{.agent = hook_agent(id), .path = std::nullopt});
  } else if (secret_kept_in_keychain(id)) {
    // The secret goes first: if deleting it throws, the flag is not yet changed and the
    // integration does not look switched off while its secret remains.
    integrations::keychain_delete(integrations::keychain_service_name(id));
    write_flag(fmt::format("{}.enabled", id), false);
  } else if (switched_by_flag_alone(id)) {
    write_flag(fmt::format("{}.enabled", id), false);
  } else if (id.starts_with("agent-")) {
    // An agent has no enabled flag here; its command is the switch, so disabling passes no value
    // where enabling passes the words.
    set_setting(fmt::format("agents.{}.command", id.substr(6)), std::nullopt);
  } else {
    unknown_integration(id);
  }
}

}  // namespace zenip::integrations
