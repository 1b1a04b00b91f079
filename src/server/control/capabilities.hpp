#pragma once
// What the server can do to an agent from outside, decided on its collaborator
// record alone: which agent tool it runs, whether it is busy, the pane it types into,
// and, per control (stop, model, effort, each permission mode), whether it works,
// works by restarting the agent tool, or cannot work and why.
#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/agents/collaborator.hpp"
#include "model/agents/control.hpp"
#include "model/agents/control_results.hpp"
#include "model/settings/setting_change.hpp"

namespace zenip::server::control {

enum class AgentTool { claude, opencode, other };

// From the identity's kind without regard to case; no kind is Claude Code.
AgentTool agent_tool_of(const model::Collaborator& agent);
// Its terminal status is "working" or "blocked".
bool agent_is_busy(const model::Collaborator& agent);
// The identity's pane, else the channel's target.
std::optional<std::string> agent_pane(const model::Collaborator& agent);

// Whether herdr is to be asked about the agent before it is controlled: a Claude Code
// agent with a channel and a known pane whose own session id the server does not know
// (herdr's `agent get` may name it), no subagent.
bool lacks_claude_session(const model::Collaborator& agent);

// yes: works; restart: works by restarting the agent tool; no: cannot work.
using Capability = model::Capability;
using AgentCapabilities = model::AgentCapabilities;

AgentCapabilities agent_capabilities(const model::Collaborator& agent);

// One change per setting the request names (model, effort, permission, in order).
std::vector<model::Change> list_setting_changes(const model::Settings& requested, const model::Settings& current,
                                                bool pending, const std::optional<std::string>& restarted,
                                                const std::optional<std::string>& by);

// The permission modes, in the order the pages offer them.
inline constexpr std::array<std::string_view, 5> permission_mode_ids = {"supervised", "edits", "auto", "plan",
                                                                        "full"};

}  // namespace zenip::server::control
