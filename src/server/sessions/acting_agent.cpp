/*
 * Settles in one commit step under which collaborator a call acts, and records that this agent has
 * acted. The caller's own collaborator is found from its identity first, because `as` is then
 * matched relative to it. When `as` matches nobody, a subagent is added below the caller's
 * collaborator; a caller without one gets an error instead.
 */
#include "server/sessions/acting_agent.hpp"

#include <fmt/format.h>

#include "core/error.hpp"
#include "server/sessions/agent_names.hpp"
#include "server/sessions/collaborators.hpp"
#include "server/sessions/calling_agent.hpp"
#include "server/state/clock.hpp"
#include "server/state/commit.hpp"
#include "server/state/events.hpp"
#include "server/threads/thread_store.hpp"

namespace zenip::server {
namespace {

// The agent `as` names for the caller's collaborator `own` (none: the caller is no agent).
const model::Collaborator* named_acting_agent(const model::Session& session, const model::Collaborator* own,
                                              const std::string& as) {
  // Collaborators that left are skipped, so a name whose holder has left can be taken again by a
  // new subagent. For a caller `lead`, `as` = `lead` gives the lead itself, and `helper` matches
  // only a subagent whose parent is `lead`.
  for (const auto& c : session.collaborators) {
    if (c.left_at || c.name != as) continue;
    if (own != nullptr) {
      if (c.role != model::Role::subagent && c.name == own->name) return &c;
      if (c.role == model::Role::subagent && c.parent == own->name) return &c;
    } else if (c.role == model::Role::subagent && !c.parent) {
      // A caller that is no agent may act only as a subagent without a parent; one that works for
      // an agent is not its to use.
      return &c;
    }
  }
  return nullptr;
}

// A subagent the caller's collaborator runs, as `--as` first names it.
model::Collaborator new_subagent(const model::Session& session, const std::string& parent, const std::string& name,
                                 time::Timestamp now) {
  model::Collaborator c;
  c.name = name;
  c.role = model::Role::subagent;
  c.parent = parent;
  take_parent_agent(c, session);
  c.state = model::AgentState::working;
  c.wrote = true;
  c.joined_at = now;
  c.state_since = now;
  return c;
}

// The first act of an agent: it wrote, is no longer ephemeral and no longer starting.
void mark_acted(model::Session& session, const std::string& name, ChangeList& changes) {
  model::Collaborator* c = active_collaborator(session, name);
  // Nothing left to mark means no event, so an agent's later writes do not announce the session
  // again.
  if (c == nullptr || (c->wrote && !c->ephemeral && !c->starting)) return;
  c->wrote = true;
  c->ephemeral = false;
  c->starting.reset();
  queue_session_event(changes, session);
}

}  // namespace

std::optional<std::string> resolve_acting_agent(ServerState& state, const std::optional<std::string>& session_id,
                                                const model::AgentIdentity& identity,
                                                const std::optional<std::string>& as) {
  if (!session_id) return std::nullopt;
  // Checked before the commit step, so a malformed name throws without touching the store. The
  // returned name is dropped because on success it equals `*as`.
  if (as) check_agent_name(*as);
  return commit_state_events(state, [&](Store& store, ChangeList& changes) -> std::optional<std::string> {
    const time::Timestamp now = server_now();
    model::Session* session = session_in_store(store, *session_id);
    if (session == nullptr) return std::nullopt;
    const model::Collaborator* own = find_agent_collaborator(*session, identity);
    std::optional<std::string> acting;
    if (!as) {
      if (own != nullptr) acting = own->name;
    } else if (const auto* named = named_acting_agent(*session, own, *as)) {
      acting = named->name;
    } else if (own == nullptr) {
      throw Error(fmt::format("--as {} writes as a subagent, but this process is no agent of session `{}`", *as,
                              session->name));
    } else {
      // The name returned by the call is used from here on, not `*as`, so mark_acted looks for the
      // collaborator under the name it was added with.
      acting = add_collaborator(*session, new_subagent(*session, own->name, *as, now));
      session->updated_at = now;
      queue_session_event(changes, *session);
    }
    if (acting) mark_acted(*session, *acting, changes);
    return acting;
  });
}

}  // namespace zenip::server
