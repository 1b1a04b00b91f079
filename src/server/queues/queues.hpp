#pragma once
// The named queues in which the agents of a session take turns (`merge`, for one):
// joining at the end, leaving when done (the next one is first and told), going one
// place back, leaving from anywhere; and showing them. A queue is made by the first
// join and goes with its last entry.
//
// The session is the named one, else the one the caller works in, else the only live
// one. Lookups happen first; the move's checks and change happen in one hold of the
// state lock, so two agents moving at once are served one after the other.
#include <optional>
#include <string>
#include <string_view>

#include "model/shared/agent.hpp"
#include "model/sessions/queue_params.hpp"

namespace zenip::server {

class ServerState;

enum class QueueAction { join, done, back, leave };

// "join", "done", "back" or "leave", exactly; none for any other text.
std::optional<QueueAction> queue_action_named(std::string_view word);

struct QueueMove {
  std::string name;
  QueueAction action = QueueAction::join;
  std::optional<std::string> thread;
  std::optional<std::string> session;
  model::AgentIdentity caller;
  std::optional<std::string> as;
};

// Fails "name the queue, `merge`", with the session resolvers' and the acting agent's
// failures, "only an agent of the session stands in its queues; attach first", "there
// is no queue `x`" and the refusals of each move (see queues.cpp).
model::QueueMoveResult handle_queue_move(ServerState& state, const QueueMove& move);

// The session's queues, or only the one with that exact name (none: an empty list).
model::QueueShowResult handle_queue_show(ServerState& state, const std::optional<std::string>& session,
                                         const model::AgentIdentity& caller, const std::optional<std::string>& name);

}  // namespace zenip::server
