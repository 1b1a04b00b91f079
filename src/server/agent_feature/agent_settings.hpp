#pragma once
// The small state operations that keep an agent's record and its threads in step
// with what the agent control did in its pane: a switch waiting for the end of a turn,
// the settings in force, the stop and restart marks, the notices in the thread the
// request came from; and two lookups (who asks, a free numbered name).
//
// The agent is the first collaborator of that name that has not left in the session
// of that id; when either is missing the writing operations change nothing. Each takes
// the state lock itself.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/shared/agent.hpp"
#include "model/agents/control.hpp"
#include "model/conversations/notice.hpp"
#include "model/settings/setting_change.hpp"

namespace zenip::server {

class ServerState;

// Merges `pending` into the agent's waiting switch and posts one pending `switched`
// notice per change into its thread, replacing the agent's earlier pending notice for
// the same setting.
void record_pending_agent_settings(ServerState& state, std::string_view session_id, std::string_view name,
                                   const model::Pending& pending, const std::vector<model::Change>& changes);

// Takes the agent's waiting switch out of its record to apply it now; none when the
// agent has left or nothing waits.
std::optional<model::Pending> update_agent_control(ServerState& state, std::string_view session_id,
                                                   std::string_view name);

// Posts one notice of `kind` about the agent into the thread; a final `switched` or
// `not_switched` replaces the agent's pending notice for the same setting.
void record_agent_switch(ServerState& state, std::string_view thread_id, model::NoticeKind kind,
                         std::string_view name, const model::Change& change);

// With `stamp`: the settings take effect now (`switched_at`). Without: stored only when
// they differ from the recorded ones.
void update_agent_record(ServerState& state, std::string_view session_id, std::string_view name,
                         const model::Settings& settings, bool stamp);

// On: the agent was stopped now; answers whether it was stopped before. Off: clears
// the mark; answers whether it was set.
bool note_keys_sent_to_agent(ServerState& state, std::string_view session_id, std::string_view name, bool on);

// The mark that the server drives the agent's pane (a switch or restart under way).
void set_agent_time_mark(ServerState& state, std::string_view session_id, std::string_view name, bool on);

// Who asks: none for the human (no pane and no agent session in `caller`), else the
// name of the caller's collaborator in the session, else "agent".
std::optional<std::string> caller_agent_name(ServerState& state, std::string_view session_id,
                                             const model::AgentIdentity& caller);

// "<base>-<n>" for the smallest n from 1 that no collaborator of the session bears,
// those that left included.
std::string free_agent_name(ServerState& state, std::string_view session_id, std::string_view base);

}  // namespace zenip::server
