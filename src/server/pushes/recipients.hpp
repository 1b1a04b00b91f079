#pragma once
// Whom an event reaches and what the agent is told about how it came: the addressees
// a message names resolved to agents with a channel (an ended one to the agent that
// started it, a subagent to its parent), the delivery note, the team line, the thread
// a push is about, and which entries an agent's channel takes. Pure: they work on a
// session copy.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/shared/agent.hpp"
#include "model/sessions/session.hpp"
#include "server/pushes/push_entry.hpp"

namespace zenip::server::pushes {

// With no names: the session's first active lead, unless it has no channel or is the
// sender (`by_default` set). With names: each in order, the sender skipped, followed
// up to an agent with a channel; each agent once.
std::vector<Recipient> resolve_recipients(const model::Session& session, const std::vector<std::string>& names,
                                          const std::optional<std::string>& sender);

// Every active collaborator with a channel, in session order.
std::vector<Recipient> reachable_agents(const model::Session& session);

// "meant for ...", "for subagent ...", "also sent to ..." joined by "; ", or "written
// to you" when none applies and the message named the agent; none for a message that
// came by default.
std::optional<std::string> delivery_note_lines(const Recipient& recipient);

PushTeam push_team(const model::Session& session, std::string_view name);

// The thread named by the last entry that names one.
std::optional<std::string> last_thread_of_entries(const std::vector<PushEntry>& entries);

// The entries that carry a line or whose event the channel takes, in their order.
std::vector<PushEntry> filter_push_entries(std::vector<PushEntry> entries, const model::Notifier& channel);

}  // namespace zenip::server::pushes
