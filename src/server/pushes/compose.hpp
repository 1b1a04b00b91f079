#pragma once
// Composing a push: one batch of a session's events routed to the agents that must hear
// of each (a message to its addressees, a met condition or a queue turn to the agent it
// names, the rest to the lead), each entry with its delivery note and, for some kinds,
// a ready line. Each agent's entries then go out in one delivery, one agent after the
// other. Blocks on herdr: call it from the blocking pool.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/conversations/comment.hpp"
#include "model/events/event.hpp"
#include "model/sessions/session.hpp"
#include "server/pushes/push_entry.hpp"

namespace zenip::server {
class ServerState;
}

namespace zenip::server::pushes {

// The note `comment.deliver` passes with replies that were held back.
inline constexpr std::string_view delivered_anyway_note =
    "held back after agents went back and forth, the human delivered it anyway";

using PushGroups = std::vector<std::pair<std::string, std::vector<PushEntry>>>;

// The agent that last wrote in the thread (its `reply_to`, else its name), as zero or
// one name.
std::vector<std::string> last_agent_in_thread(const model::Comment& thread);

// The routing alone: agents in the order they first receive something, entries in
// event order. Adds the thread notices of redirected messages.
PushGroups route_push(ServerState& state, const model::Session& session, const std::vector<model::Event>& events,
                      const std::optional<std::string_view>& call_note);

// Routes the events and delivers each agent's share. No such session: nothing.
void compose_push(ServerState& state, std::string_view session_id, const std::vector<model::Event>& events,
                  const std::optional<std::string_view>& call_note = std::nullopt);

}  // namespace zenip::server::pushes
