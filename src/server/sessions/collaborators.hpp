#pragma once
// The roster of a session: its `collaborators` list and the lead the session's
// `notifier` mirrors. Every function works on a session record the caller holds under
// the state lock; none takes a lock or does I/O.
//
// A collaborator is active while its `left_at` is absent. The lead is the first active
// collaborator whose role is `lead`. Every change that can touch the lead, its channel
// or its identity ends with refresh_session_lead.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/time.hpp"
#include "model/sessions/session.hpp"

namespace zenip::server {

// (name, thread) of each collaborator a retirement marked left, in that order.
using RetiredAgents = std::vector<std::pair<std::string, std::optional<std::string>>>;

// Ended collaborators a session keeps as history.
inline constexpr std::size_t kept_left_collaborators = 40;

// The pane an agent runs in: its identity's pane, else its channel's target.
std::optional<std::string> collaborator_pane_key(const model::Collaborator& collaborator);

model::Collaborator* session_lead(model::Session& session);
const model::Collaborator* session_lead(const model::Session& session);

// The first active collaborator of that name; none else.
model::Collaborator* active_collaborator(model::Session& session, std::string_view name);
const model::Collaborator* active_collaborator(const model::Session& session, std::string_view name);

// A subagent runs where its parent (`c.parent`) runs: it takes the parent's tool, label,
// folder, repository, branch and tool session, when the parent is in `session`.
void take_parent_agent(model::Collaborator& c, const model::Session& session);

// The session's `notifier` becomes a copy of the lead's channel carrying the lead's
// identity; absent without a lead or when the lead has no channel.
void refresh_session_lead(model::Session& session);

// Appends the record under a name free among the active ones (`name`, else `name-2`,
// `name-3`, ...) in a colour picked for that name; refreshes the lead. Gives the name.
std::string add_collaborator(model::Session& session, model::Collaborator collaborator);

// Marks the active collaborator of that name left, and its subagents at every depth
// (delegates it started stay): `left_at`, no state, request or channel. Then drops
// ephemeral ones that left, keeps at most 40 that left, and refreshes the lead.
RetiredAgents retire_collaborator(model::Session& session, std::string_view name, time::Timestamp now);

// The collaborators as `agent.list` shows them: the active ones, then those that
// left; in each pass roots (leads first, then by joining time) each followed by its
// children depth first, then the rest of the pass in list order.
std::vector<model::Collaborator> list_agents_in_order(const std::vector<model::Collaborator>& collaborators);

}  // namespace zenip::server
