#pragma once
// Which agent each dictation task runs, or whether the task is off, from config.toml
// read anew on every call (an unreadable file counts as the defaults). While the
// settings transition of an older installation is pending, the tasks keep their
// former behaviour: Claude Code with Haiku for the clean-up and learning, Sonnet for
// the dictionary.
#include <chrono>
#include <filesystem>
#include <string>
#include <optional>
#include <string_view>

#include "config/config.hpp"
#include "integrations/agent_cli.hpp"

namespace zenip::dictation {

// The agent to run: `name` is its label in messages, `command` program and arguments.
using AgentChoice = integrations::AgentCommand;

// A run of the agent for a dictation task: the task's time limit (60 s for the
// clean-up and learning, 300 s for the dictionary) and thinking. ZENIP_DICTATION_AGENT_MS
// (digits) shortens the real wait for tests; messages keep naming the limit.
integrations::AgentRun dictation_agent_run(const AgentChoice& agent, std::chrono::seconds limit, std::string prompt,
                                           std::string input, bool thinking);

// Whether an installation from before the dictation settings has not yet gone
// through the settings page.
bool transition_pending();

// The built-in choice: label "claude <model>", the one-shot Claude Code command line.
AgentChoice builtin_claude_choice(std::string_view model);

// The agent of config.toml's [agents] by exact name, when its command is not empty.
std::optional<AgentChoice> find_agent(const config::Config& config, std::string_view name);

std::optional<AgentChoice> cleanup_agent_choice();
std::optional<AgentChoice> learn_agent_choice();
std::optional<AgentChoice> index_agent_choice();

// The same, given the settings and whether the transition is pending.
std::optional<AgentChoice> cleanup_agent_choice(const config::Config& config, bool pending);
std::optional<AgentChoice> learn_agent_choice(const config::Config& config, bool pending);
std::optional<AgentChoice> index_agent_choice(const config::Config& config, bool pending);

// The Superwhisper recordings folder when dictation may look at it:
// ZENIP_SUPERWHISPER_DIR as it is, else superwhisper.recordings or
// "~/Documents/superwhisper/recordings" with "~/" expanded. Whether it exists is not
// tested.
std::optional<std::filesystem::path> superwhisper_recordings_dir();

}  // namespace zenip::dictation
