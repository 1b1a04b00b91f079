#include "server/notify/pane_status.hpp"

#include <algorithm>

#include "server/threads/thread_store.hpp"
#include "server/sessions/agent_states.hpp"
#include "server/sessions/collaborators.hpp"
#include "server/sessions/ephemeral.hpp"
#include "server/state/clock.hpp"
#include "server/state/commit.hpp"
#include "server/state/events.hpp"
#include "server/state/server_state.hpp"

namespace zenip::server::notify {
namespace {

// An empty status is none: herdr named the agent without saying what it does.
bool record_status(model::Session& session, std::string_view pane, std::string_view status) {
  const std::optional<std::string> known = status.empty() ? std::nullopt : std::optional<std::string>(status);
  bool changed = false;
  for (auto& c : session.collaborators) {
    if (c.left_at || c.role == model::Role::subagent || collaborator_pane_key(c) != pane) continue;
    if (c.agent.status != known) {
      c.agent.status = known;
      changed = true;
    }
  }
  for (auto& activity : session.activities) {
    if (activity.agent.pane != pane || activity.status == known) continue;
    activity.status = known;
    changed = true;
  }
  return changed;
}

}  // namespace

std::vector<std::pair<std::string, std::string>> notifier_agents(ServerState& state) {
  std::vector<std::pair<std::string, std::string>> pairs;
  auto add = [&](const std::string& session_id, const std::string& pane) {
    std::pair<std::string, std::string> pair{session_id, pane};
    if (std::find(pairs.begin(), pairs.end(), pair) == pairs.end()) pairs.push_back(std::move(pair));
  };
  auto store = state.lock_store();
  for (const auto& session : store->sessions) {
    if (session.closed) continue;
    for (const auto& c : session.collaborators) {
      if (c.left_at || c.role == model::Role::subagent) continue;
      if (auto pane = collaborator_pane_key(c)) add(session.id, *pane);
    }
    for (const auto& activity : session.activities) {
      if (activity.agent.pane) add(session.id, *activity.agent.pane);
    }
  }
  return pairs;
}

void set_agent_state(ServerState& state, std::string_view session_id, std::string_view pane,
                     std::string_view status) {
  const time::Timestamp now = server_now();
  commit_state_events(state, [&](Store& store, ChangeList& changes) {
    model::Session* session = session_in_store(store, session_id);
    if (session == nullptr) {
      changes.skip_save = true;
      return;
    }
    const bool status_changed = record_status(*session, pane, status);
    const bool states_changed = refresh_session_agents(*session, store.comments, now, changes);
    if (states_changed) {
      queue_session_event(changes, *session);
    } else if (status_changed) {
      refresh_session_lead(*session);
    }
    // A status alone is written with the next save.
    changes.skip_save = !states_changed;
    if (status_changed) {
      changes.push(std::string(session_id), std::nullopt, model::AgentStatus{std::string(status), std::string(pane)});
    }
  });
}

void reconcile_ephemeral_sessions(ServerState& state) {
  std::vector<std::string> ids;
  {
    auto store = state.lock_store();
    ids = sessions_with_expired_ephemeral(store->sessions, server_now());
  }
  // A session that changed in between is settled as it is now.
  for (const auto& id : ids) {
    commit_state_events(state, [&](Store& store, ChangeList& changes) {
      refresh_agents_of_session(store, changes, id, server_now());
      changes.skip_save = changes.events.empty();
    });
  }
}

std::vector<std::pair<std::string, model::Collaborator>> live_agents(ServerState& state) {
  std::vector<std::pair<std::string, model::Collaborator>> agents;
  auto store = state.lock_store();
  for (const auto& session : store->sessions) {
    if (session.closed) continue;
    for (const auto& c : session.collaborators) {
      if (!c.left_at) agents.emplace_back(session.id, c);
    }
  }
  return agents;
}

}  // namespace zenip::server::notify
