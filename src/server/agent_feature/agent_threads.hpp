#pragma once
// Which agent a conversation belongs to: passing the human's last message in a thread
// on to another agent (`agent.forward`), the threads an agent said it works on and has
// not answered yet (`agent.unanswered`), and what an agent's pane shows (`agent.screen`).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/shared/agent.hpp"
#include "model/agents/agent_results.hpp"
#include "model/conversations/comment.hpp"

namespace zenip::server {

class ServerState;

struct ForwardResult {
  std::string session_id;
  model::Comment thread;
  std::string message_id;  // the message passed on
  std::string message_text;
  std::string forwarder;   // who passed it on
  std::string receiver;    // the agent the push reaches
  std::optional<std::string> for_subagent;  // the subagent it is for, reached through `receiver`
};

// Posts the `forwarded` notice and gives what delivery needs. Fails "unknown thread
// `<id>`", "thread `<id>` belongs to no session", "unknown session `<id>`", "`<name>`
// cannot be reached in session `<name>`: no active agent of that name".
ForwardResult handle_agent_forward(ServerState& state, std::string_view thread_id, std::string_view to,
                                   const model::AgentIdentity& caller);

// The `agent.unanswered` answer: session and name empty and no threads when the caller
// is no agent of a live session.
model::AgentUnansweredResult handle_agent_unanswered(ServerState& state, const model::AgentIdentity& caller);

// The `agent.screen` answer for the named agent of the session: the pane's text, or
// none and "herdr could not read the pane". Fails `not_found` "<name> has no pane".
// Runs herdr: call it on the blocking pool.
model::AgentScreenResult agent_screen(ServerState& state, std::string_view session_id, std::string_view name);

}  // namespace zenip::server
