/*
 * Works out which session an agent is calling from by matching its identity against the
 * collaborators in the store. caller_session takes a named session first, then asks
 * session_of_agent, which tries find_agent_collaborator on each live session under the state lock,
 * and falls back to the only live session. Within one session the pane is compared across the
 * whole list before the tool session is, so a pane match wins even when it stands later.
 */
#include "server/sessions/calling_agent.hpp"

#include "server/sessions/sessions.hpp"
#include "server/state/server_state.hpp"

namespace zenip::server {
namespace {

// A subagent can carry its parent's tool session (take_parent_agent copies it), so counting it
// could find the child instead of the parent.
bool counts_as_caller_candidate(const model::Collaborator& collaborator) {
  return !collaborator.left_at && collaborator.role != model::Role::subagent;
}

std::optional<std::string> pane_key_of(const model::Collaborator& collaborator) {
  if (collaborator.agent.pane) return collaborator.agent.pane;
  if (collaborator.channel) return collaborator.channel->target;
  return std::nullopt;
}

}  // namespace

const model::Collaborator* find_agent_collaborator(const model::Session& session,
                                                   const model::AgentIdentity& caller) {
  if (caller.pane) {
    for (const auto& collaborator : session.collaborators) {
      if (counts_as_caller_candidate(collaborator) && pane_key_of(collaborator) == caller.pane) return &collaborator;
    }
  }
  if (caller.session) {
    for (const auto& collaborator : session.collaborators) {
      if (counts_as_caller_candidate(collaborator) && collaborator.agent.session == caller.session) {
        return &collaborator;
      }
    }
  }
  return nullptr;
}

std::optional<std::string> session_of_agent(ServerState& state, const model::AgentIdentity& caller) {
  auto store = state.lock_store();
  for (const auto& session : store->sessions) {
    // The id is returned as a copy because a pointer into the store would lose the lock's
    // protection on return.
    if (!session.closed && find_agent_collaborator(session, caller)) return session.id;
  }
  return std::nullopt;
}

std::string caller_session(ServerState& state, const std::optional<std::string>& session,
                           const model::AgentIdentity& caller) {
  if (session) return resolve_session_target(state, session);
  if (auto own = session_of_agent(state, caller)) return *own;
  return resolve_session_target(state, std::nullopt);
}

}  // namespace zenip::server
