/*
 * Clears departed agents out of the queues of open sessions and flags turns that last too long.
 * check_queues_at first looks with tick_has_work under the lock, releases it, and commits only
 * when something is due. Inside the commit each queue goes through drop_departed and then, unless
 * wait conditions are on, mark_overdue. Both decide again from the current store, because it can
 * change between the look and the commit.
 */
#include "server/queues/queue_tick.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "model/events/event.hpp"
#include "server/queues/queue_times.hpp"
#include "server/state/clock.hpp"
#include "server/state/commit.hpp"
#include "server/state/events.hpp"
#include "server/state/server_state.hpp"
#include "settings/settings.hpp"

namespace zenip::server {
namespace {

bool has_active_lead(const model::Session& session) {
  return std::any_of(session.collaborators.begin(), session.collaborators.end(),
                     [](const model::Collaborator& c) { return !c.left_at && c.role == model::Role::lead; });
}

// Must agree with what the commit does: a case that is missing here would not be handled until
// some other queue brings about a commit.
bool queue_needs_tick(const model::Session& session, const model::Queue& queue, time::Timestamp now,
                      bool wait_conditions) {
  if (!departed_agents(queue.entries, session.collaborators).empty()) return true;
  return !wait_conditions && queue_overdue_now(queue, now);
}

bool tick_has_work(const Store& store, time::Timestamp now, bool wait_conditions) {
  return std::any_of(store.sessions.begin(), store.sessions.end(), [&](const model::Session& session) {
    return !session.closed && std::any_of(session.queues.begin(), session.queues.end(), [&](const model::Queue& q) {
      return queue_needs_tick(session, q, now, wait_conditions);
    });
  });
}

// Takes out the entries of agents that left; true when some went (the session's
// update is then queued already).
bool drop_departed(model::Session& session, const std::string& name, ChangeList& changes, time::Timestamp now) {
  model::Queue* queue = queue_named(session.queues, name);
  if (queue == nullptr) return false;
  const std::vector<std::string> gone = departed_agents(queue->entries, session.collaborators);
  if (gone.empty()) return false;
  // Copied before the entries are replaced, so the change of first agent can be seen. Since `gone`
  // is not empty, there is a front entry.
  const std::optional<std::string> first_before = queue->entries.front().agent;
  queue->entries = remove_entries_of(queue->entries, gone);
  // May erase the queue, so `queue` must not be used after this call.
  update_queue_times(session, name, first_before, std::string("left"), changes, now);
  return true;
}

void mark_overdue(model::Session& session, const std::string& name, ChangeList& changes, time::Timestamp now,
                  bool session_queued) {
  model::Queue* queue = queue_named(session.queues, name);
  if (queue == nullptr || !queue_overdue_now(*queue, now)) return;
  // Set even without an active lead. A lead who joins later in the same turn therefore gets no
  // `queue_overdue` for it.
  queue->overdue = true;
  if (has_active_lead(session)) {
    const model::QueueEntry& first = queue->entries.front();
    // queue_overdue_now has already made sure that there is a first entry and that `first_since`
    // is set.
    changes.push(session.id, std::nullopt, model::QueueOverdue{queue->name, first.agent, first.thread, *queue->first_since});
  }
  // drop_departed has queued the session's update when it removed entries; this avoids a second
  // one.
  if (!session_queued) queue_session_event(changes, session);
}

}  // namespace

void check_queues_at(ServerState& state, time::Timestamp now, bool wait_conditions) {
  {
    auto store = state.lock_store();
    if (!tick_has_work(*store, now, wait_conditions)) return;
  }
  commit_state_events(state, [&](Store& store, ChangeList& changes) {
    for (model::Session& session : store.sessions) {
      if (session.closed) continue;
      // The names are copied because dropping a queue's last entry erases it from
      // `session.queues`, which would upset a loop over the queues themselves.
      std::vector<std::string> names;
      for (const model::Queue& queue : session.queues) names.push_back(queue.name);
      for (const std::string& name : names) {
        // Dropping comes first so that a new first agent starts a fresh turn. If the first agent
        // held its turn for 40 minutes and then left, the next one starts at `now` and is not
        // marked overdue.
        const bool dropped = drop_departed(session, name, changes, now);
        if (!wait_conditions) mark_overdue(session, name, changes, now, dropped);
      }
    }
  });
}

void check_queues_tick(ServerState& state) {
  check_queues_at(state, server_now(), settings::flag_enabled("wait_conditions"));
}

}  // namespace zenip::server
