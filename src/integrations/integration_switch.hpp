#pragma once
// Turning integrations on and off as settings: which integrations there are, who
// each sends data to, whether an enabled one is ready to work, and the writes that
// switch one on or off. The settings page and an agent's `integration` commands both
// come here; asking the human first is the caller's business.
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "config/config.hpp"
#include "core/json.hpp"
#include "integrations/neighbours.hpp"
#include "model/settings/integration_results.hpp"

namespace zenip::integrations {

// The 18 integrations in list order: github ... agent-opencode.
std::span<const std::string_view> integration_ids();

// The outside party an integration sends data to: GitHub, GitLab, Atlassian (jira,
// confluence), Linear, Slack, Figma, the Jev service's domain (jev); none otherwise.
std::optional<std::string> integration_sends_to(std::string_view id);

// Whether an integration can work: its secret is there, its program is found, its
// folder exists or its agent's command runs; true for those that need nothing.
bool integration_ready(const config::Config& config, std::string_view id);

// Every integration in list order, whether it is on and ready and whom it sends data
// to; a disabled one counts as ready. Reads config.toml afresh (its defaults when it
// cannot be read).
std::vector<model::IntegrationEntry> integration_entries();

// Inputs by name; a blank one counts as absent.
using IntegrationInputs = std::map<std::string, std::string>;

// Writes the settings that turn the integration on, one by one (a failing write
// leaves the earlier ones). `features` empty stands for all of them. Ids starting
// with "agent-" store the agent's command. Fails with "there is no integration <id>"
// for an unknown id, or the failure of a write or an installer. The agent skill is
// installed through `neighbours`.
void enable_integration(const CheckNeighbours& neighbours, std::string_view id,
                        const std::vector<std::string>& features, const IntegrationInputs& inputs);

// Turns it off: the enabled flag false, its keychain item removed, what zenip
// installed for it taken out, or an agent's command unset. Fails like enable.
void disable_integration(const CheckNeighbours& neighbours, std::string_view id);

}  // namespace zenip::integrations
