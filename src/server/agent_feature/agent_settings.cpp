/*
 * Edits the `control` part of an agent's record, one commit per call. The agent is looked up
 * afresh inside the lambda given to commit_state_events, so no pointer into the store outlives the
 * commit. A waiting switch goes in through record_pending_agent_settings, which merges successive
 * requests, and comes out through update_agent_control; record_agent_switch can then replace its
 * pending notice with the outcome. The two name lookups at the end take the store lock directly
 * and change nothing.
 */
#include "server/agent_feature/agent_settings.hpp"

#include <algorithm>

#include "server/sessions/calling_agent.hpp"
#include "server/state/clock.hpp"
#include "server/state/commit.hpp"
#include "server/state/events.hpp"
#include "server/state/server_state.hpp"

namespace zenip::server {
namespace {

// The result points into the store: use it only while the store is held and before sessions are
// added or erased.
model::Session* session_with_id(Store& store, std::string_view session_id) {
  auto it = std::find_if(store.sessions.begin(), store.sessions.end(),
                         [&](const model::Session& s) { return s.id == session_id; });
  return it == store.sessions.end() ? nullptr : &*it;
}

// Accepts a null session so that the result of session_with_id can be passed straight in. A
// collaborator that has left may bear the same name as an active one and is passed over.
model::Collaborator* active_collaborator(model::Session* session, std::string_view name) {
  if (session == nullptr) return nullptr;
  for (auto& c : session->collaborators) {
    if (!c.left_at && c.name == name) return &c;
  }
  return nullptr;
}

// The agent's pending `switched` notices for any of these settings leave the thread.
void drop_pending_notices(Store& store, std::string_view thread_id, std::string_view name,
                          const std::vector<std::optional<std::string>>& settings) {
  auto thread = std::find_if(store.comments.begin(), store.comments.end(),
                             [&](const model::Comment& c) { return c.id == thread_id; });
  if (thread == store.comments.end()) return;
  // Notices whose change is no longer pending stay, as do those of other agents and settings.
  // Example: with settings {effort}, this agent's pending effort notice goes and its pending model
  // notice stays.
  std::erase_if(thread->notices, [&](const model::Notice& n) {
    return n.kind == model::NoticeKind::switched && n.agent == name && n.change && n.change->pending &&
           std::find(settings.begin(), settings.end(), n.change->setting) != settings.end();
  });
}

model::Notice change_notice(model::NoticeKind kind, std::string_view name, const model::Change& change,
                            time::Timestamp at) {
  model::Notice notice;
  notice.kind = kind;
  notice.agent = std::string(name);
  notice.change = change;
  notice.at = at;
  return notice;
}

template <class T>
void take_if_set(std::optional<T>& into, const std::optional<T>& from) {
  if (from) into = from;
}

}  // namespace

void record_pending_agent_settings(ServerState& state, std::string_view session_id, std::string_view name,
                                   const model::Pending& pending, const std::vector<model::Change>& changes) {
  commit_state_events(state, [&](Store& store, ChangeList& events) {
    model::Session* session = session_with_id(store, session_id);
    model::Collaborator* agent = active_collaborator(session, name);
    if (agent == nullptr) return;
    auto& stored = agent->control.pending;
    if (!stored) {
      // Nothing waits yet, so the request is stored whole, its empty fields included.
      stored = pending;
    } else {
      // A later request overrides only the fields it sets. Example: model A with effort high is
      // waiting and a request for effort low arrives; model A with effort low now waits.
      take_if_set(stored->settings.model, pending.settings.model);
      take_if_set(stored->settings.effort, pending.settings.effort);
      take_if_set(stored->settings.permission, pending.settings.permission);
      // The newest asker stands for the whole merged switch, even when some of its settings come
      // from an earlier request.
      stored->by = pending.by;
      take_if_set(stored->thread, pending.thread);
    }
    // Read after the merge: a request that names no thread posts into the one an earlier request
    // left here.
    const std::optional<std::string> thread = stored->thread;
    // An agent was found, so `session` cannot be null here.
    queue_session_event(events, *session);
    if (!thread) return;
    // The old notices are dropped in one go before the first new one is posted. Dropping inside
    // the loop below could erase a notice just posted when two changes name the same setting.
    std::vector<std::optional<std::string>> settings;
    for (const auto& change : changes) settings.push_back(change.setting);
    drop_pending_notices(store, *thread, name, settings);
    const time::Timestamp now = server_now();
    for (const auto& change : changes) {
      add_comment_notice(store, events, *thread, change_notice(model::NoticeKind::switched, name, change, now));
    }
  });
}

std::optional<model::Pending> update_agent_control(ServerState& state, std::string_view session_id,
                                                   std::string_view name) {
  return commit_state_events(state, [&](Store& store, ChangeList& events) -> std::optional<model::Pending> {
    model::Session* session = session_with_id(store, session_id);
    model::Collaborator* agent = active_collaborator(session, name);
    if (agent == nullptr || !agent->control.pending) {
      events.skip_save = true;
      return std::nullopt;
    }
    // Moving from an optional leaves it engaged with a moved-from value, so the reset below is
    // what records that nothing waits. Taking and clearing in one commit means a second call gets
    // none until another switch is recorded.
    std::optional<model::Pending> taken = std::move(agent->control.pending);
    agent->control.pending.reset();
    queue_session_event(events, *session);
    return taken;
  });
}

void record_agent_switch(ServerState& state, std::string_view thread_id, model::NoticeKind kind,
                         std::string_view name, const model::Change& change) {
  commit_state_events(state, [&](Store& store, ChangeList& events) {
    // A stop does not settle a waiting switch, so its pending notices stay in the thread.
    if (kind != model::NoticeKind::stopped) drop_pending_notices(store, thread_id, name, {change.setting});
    add_comment_notice(store, events, thread_id, change_notice(kind, name, change, server_now()));
  });
}

void update_agent_record(ServerState& state, std::string_view session_id, std::string_view name,
                         const model::Settings& settings, bool stamp) {
  commit_state_events(state, [&](Store& store, ChangeList& events) {
    model::Session* session = session_with_id(store, session_id);
    model::Collaborator* agent = active_collaborator(session, name);
    // With `stamp` the record is written even when the settings are equal, because the time of the
    // switch still moves.
    if (agent == nullptr || (!stamp && agent->control.settings == settings)) {
      events.skip_save = true;
      return;
    }
    if (stamp) agent->control.switched_at = server_now();
    agent->control.settings = settings;
    queue_session_event(events, *session);
  });
}

bool note_keys_sent_to_agent(ServerState& state, std::string_view session_id, std::string_view name, bool on) {
  return commit_state_events(state, [&](Store& store, ChangeList& events) {
    model::Collaborator* agent = active_collaborator(session_with_id(store, session_id), name);
    // Read before the mark changes, since the answer is the earlier state. On for a marked agent
    // renews the time and answers true; off for an unmarked one changes nothing and answers false.
    const bool was = agent != nullptr && agent->control.stopped.has_value();
    if (agent == nullptr || (!on && !was)) {
      events.skip_save = true;
      return was;
    }
    if (on) {
      agent->control.stopped = server_now();
    } else {
      agent->control.stopped.reset();
    }
    return was;
  });
}

void set_agent_time_mark(ServerState& state, std::string_view session_id, std::string_view name, bool on) {
  commit_state_events(state, [&](Store& store, ChangeList&) {
    model::Collaborator* agent = active_collaborator(session_with_id(store, session_id), name);
    if (agent == nullptr) return;
    // The mark holds a time, not a flag: setting it again moves it to now.
    if (on) {
      agent->control.restarting = server_now();
    } else {
      agent->control.restarting.reset();
    }
  });
}

std::optional<std::string> caller_agent_name(ServerState& state, std::string_view session_id,
                                             const model::AgentIdentity& caller) {
  // Decided from the identity alone, before the lock is taken.
  if (!caller.pane && !caller.session) return std::nullopt;
  auto store = state.lock_store();
  model::Session* session = session_with_id(*store, session_id);
  if (session == nullptr) return std::string("agent");
  const model::Collaborator* found = find_agent_collaborator(*session, caller);
  return found != nullptr ? found->name : std::string("agent");
}

std::string free_agent_name(ServerState& state, std::string_view session_id, std::string_view base) {
  auto store = state.lock_store();
  model::Session* session = session_with_id(*store, session_id);
  // Counts up until a name is free, so gaps are filled: with `rev-1` and `rev-3` present, base
  // `rev` gives `rev-2`. The name is not reserved, as the lock ends with the return.
  for (unsigned n = 1;; ++n) {
    std::string name = std::string(base) + "-" + std::to_string(n);
    // Without a session no name is taken, so the answer is the base with `-1`.
    if (session == nullptr) return name;
    const bool taken = std::any_of(session->collaborators.begin(), session->collaborators.end(),
                                   [&](const model::Collaborator& c) { return c.name == name; });
    if (!taken) return name;
  }
}

}  // namespace zenip::server
