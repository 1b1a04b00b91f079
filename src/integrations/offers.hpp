#pragma once
// The agent tools that run once for a short piece of text work (the dictation
// clean-up, the dictionary), their one-shot command lines, and the offers the
// settings make of the installed ones: a chosen offer becomes an agent under
// [agents] with its command line.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/config.hpp"
#include "core/json.hpp"
#include "model/settings/settings_results.hpp"

namespace zenip::integrations {

// One row of the fixed table of agent tools.
struct AgentTool {
  std::string_view id;
  std::string_view label;
  std::string_view provider;  // who receives the text
  std::string_view program;
};

// Claude Code, Codex and opencode, in this order.
const std::vector<AgentTool>& agent_tools();

// The tool's command line without a chosen model: Claude Code with "haiku",
// "codex exec --skip-git-repo-check", and "opencode run" for any other id.
std::vector<std::string> one_shot_command(std::string_view id);

// Claude Code run once with the model; the caller appends the system prompt.
std::vector<std::string> claude_command(std::string_view model);

// A tool's model as an agent config.toml may add: name ("claude-haiku", "codex"),
// label ("Claude Code (Haiku)"), provider ("Anthropic") and command line.
using AgentOffer = model::AgentOffer;

// One offer per model of every tool whose program is found on the agent search
// path, in table order; none when no tool is installed. Never fails.
std::vector<AgentOffer> agent_offers();

// The offer an agent setting's new value names when config.toml has no agent of
// that name yet: only for a row of the agent kind and a text that is not empty.
std::optional<AgentOffer> missing_offer(std::string_view key, const json::value& value);

// The tools as the settings page shows them: each with where its program was found
// and the command the file holds for an agent of that name.
std::vector<model::AgentToolEntry> agent_tool_entries(const config::Config& config);

}  // namespace zenip::integrations
