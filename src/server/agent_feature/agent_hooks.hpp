#pragma once
// What agent tools report through their hooks (`agent.hook`): tool uses and written
// files mark the reporting collaborator active and record the write, subagents start
// and end under it, and the context left of its window is kept. A report never fails
// because its agent is unknown: it answers {"handled": false}. Only an unknown event
// name is an error.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "model/shared/agent.hpp"
#include "model/agents/agent_params.hpp"
#include "model/agents/agent_results.hpp"

namespace zenip::server {

class ServerState;

// One "subagent-start" or "subagent-stop" report.
struct SubagentReport {
  std::string agent_type;  // "subagent" when the tool names none
  model::AgentIdentity caller;
  std::optional<std::string> agent_id;
  std::optional<std::string> description;
  bool start = true;
};

// Marks the caller's collaborator active with `tool` (at most once in 30 seconds) and
// confirms its wake-up. False when the caller is no agent of a live session.
bool handle_agent_hook(ServerState& state, const model::AgentIdentity& caller, std::string_view tool);

// Records the caller's write of `path` for the watches. False when the caller is no
// agent of a live session.
bool note_agent_file_write(ServerState& state, const model::AgentIdentity& caller, const std::filesystem::path& path);

// Adds or ends a subagent under the caller's collaborator. False when the caller is
// no agent of a live session.
bool handle_agent_hook_subagent(ServerState& state, const SubagentReport& report);

// Finds the reporting agent (by the tool's session id, a subagent's first, else by
// pane) and keeps its context left; the change is broadcast, not saved by itself.
bool handle_context_hook(ServerState& state, const model::AgentIdentity& caller,
                         const std::optional<std::string>& session_id, std::optional<std::uint8_t> left);
void set_agent_context_left(ServerState& state, std::string_view session_id, std::string_view name,
                            std::optional<std::uint8_t> left);

// The context left from a tool's token counts: 100 minus the rounded share used, 0
// when more than all is used; none when either count is missing or 0.
std::optional<std::uint8_t> context_left_of(std::optional<std::uint64_t> tokens, std::optional<std::uint64_t> limit);

// The method: routes by event and answers {"handled": ...}; an unknown event fails
// `invalid_params` "unknown hook `<event>`". Blocking (reads files): the pool.
model::AgentHookResult agent_hook(ServerState& state, const model::HookParams& params);

}  // namespace zenip::server
