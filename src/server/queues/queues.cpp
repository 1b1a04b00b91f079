/*
 * Carries out the moves agents make in a session's queues, and lists those queues.
 * handle_queue_move resolves the session and the acting agent, then within one commit applies the
 * move to a copy of the queue, stores the copy and calls update_queue_times for the turn and the
 * events. A refusal is thrown before the copy is stored, so a refused move leaves the queue as it
 * was. handle_queue_show only reads, under the state lock.
 */
#include "server/queues/queues.hpp"

#include <fmt/format.h>

#include <utility>

#include "core/error.hpp"
#include "core/text.hpp"
#include "server/sessions/acting_agent.hpp"
#include "server/sessions/calling_agent.hpp"
#include "server/threads/thread_store.hpp"
#include "server/queues/queue_times.hpp"
#include "server/state/clock.hpp"
#include "server/state/commit.hpp"
#include "server/state/server_state.hpp"

namespace zenip::server {
namespace {

Error unknown_session(std::string_view id) { return Error(fmt::format("unknown session `{}`", id)); }

// Where the agent stands, from 0; none when it is not in the queue.
std::optional<std::size_t> place_of(const model::Queue& queue, std::string_view agent) {
  for (std::size_t i = 0; i < queue.entries.size(); ++i) {
    if (queue.entries[i].agent == agent) return i;
  }
  return std::nullopt;
}

Error not_in_queue(std::string_view agent, std::string_view name) {
  return Error(fmt::format("{} is not in queue `{}`", agent, name));
}

// The move on the queue's entries; fails before changing anything.
void apply_move(model::Queue& queue, QueueAction action, const std::string& agent,
                const std::optional<std::string>& thread, time::Timestamp now) {
  auto place = place_of(queue, agent);
  if (action == QueueAction::join) {
    // Joining twice never moves an agent or adds a second entry. It replaces the entry's thread
    // when one is given and otherwise changes nothing.
    if (!place) {
      queue.entries.push_back({agent, thread, now});
    } else if (thread) {
      queue.entries[*place].thread = thread;
    }
    return;
  }
  if (!place) throw not_in_queue(agent, queue.name);
  // Places count from 0 here and from 1 in the message: the second agent, at index 1, is told it
  // is place 2.
  if (action == QueueAction::done && *place != 0) {
    throw Error(fmt::format("{} is place {} in queue `{}`, not first; `zenip queue leave {}` takes you out", agent,
                            *place + 1, queue.name, queue.name));
  }
  // Swaps with the next entry: for alex, sam and kim, alex going back gives sam, alex, kim. The
  // last agent has nobody to swap with and is refused, which also covers an agent alone in the
  // queue.
  if (action == QueueAction::back) {
    if (*place + 1 == queue.entries.size()) {
      throw Error(fmt::format("{} is last in queue `{}`; nobody can go before you", agent, queue.name));
    }
    std::swap(queue.entries[*place], queue.entries[*place + 1]);
    return;
  }
  // Done and leave both end here; they differ in the check above and in the word that goes into
  // the event.
  queue.entries.erase(queue.entries.begin() + static_cast<std::ptrdiff_t>(*place));
}

// These words end up in the text "<previous first> <word>", hence "left" for leave. Join has none,
// since it adds at the end and takes the turn from nobody.
std::optional<std::string> action_word(QueueAction action) {
  switch (action) {
    case QueueAction::done: return "done";
    case QueueAction::back: return "back";
    case QueueAction::leave: return "left";
    case QueueAction::join: break;
  }
  return std::nullopt;
}

}  // namespace

std::optional<QueueAction> queue_action_named(std::string_view word) {
  if (word == "join") return QueueAction::join;
  if (word == "done") return QueueAction::done;
  if (word == "back") return QueueAction::back;
  if (word == "leave") return QueueAction::leave;
  return std::nullopt;
}

model::QueueMoveResult handle_queue_move(ServerState& state, const QueueMove& move) {
  const std::string name(text::trim(move.name));
  // Trimmed so that ` merge ` and `merge` are the same queue; a name of blanks alone is refused.
  if (name.empty()) throw Error("name the queue, `merge`");
  const std::string session_id = caller_session(state, move.session, move.caller);
  auto agent = resolve_acting_agent(state, session_id, move.caller, move.as);
  if (!agent) throw Error("only an agent of the session stands in its queues; attach first");
  return commit_state_events(state, [&](Store& store, ChangeList& changes) {
    // Looked up again inside the commit, because the session can be gone since its id was
    // resolved.
    model::Session* session = session_in_store(store, session_id);
    if (session == nullptr) throw unknown_session(session_id);
    const time::Timestamp now = server_now();
    model::Queue* queue = queue_named(session->queues, name);
    // Only a join may start a queue; with the other moves a mistyped name is refused instead of
    // making one.
    if (queue == nullptr && move.action != QueueAction::join) {
      throw Error(fmt::format("there is no queue `{}`", name));
    }
    // Stays empty, as the move works on a copy of it. It is also the answer when the move took out
    // the last entry and the queue is gone.
    model::Queue made{name, {}, std::nullopt, false};
    model::Queue changed = queue ? *queue : made;
    std::optional<std::string> first_before;
    // Must be noted before the move. It stays unset for a new queue, which makes the first to join
    // count as a new first agent.
    if (!changed.entries.empty()) first_before = changed.entries.front().agent;
    apply_move(changed, move.action, *agent, move.thread, now);
    if (queue) {
      *queue = std::move(changed);
    } else {
      session->queues.push_back(std::move(changed));
    }
    update_queue_times(*session, name, first_before, action_word(move.action), changes, now);
    // Found anew by name: the update may have erased the queue, and the push_back may have moved
    // the queues in memory, so the earlier pointer cannot be used.
    const model::Queue* after = queue_named(session->queues, name);
    return model::QueueMoveResult{session->name, after ? *after : made};
  });
}

model::QueueShowResult handle_queue_show(ServerState& state, const std::optional<std::string>& session,
                                         const model::AgentIdentity& caller, const std::optional<std::string>& name) {
  const std::string session_id = caller_session(state, session, caller);
  auto store = state.lock_store();
  const model::Session* found = session_in_store(*store, session_id);
  if (found == nullptr) throw unknown_session(session_id);
  // The copies are made while the lock is still held, so the answer shows the queues at one
  // moment.
  return {found->name, shown_queues(found->queues, name)};
}

}  // namespace zenip::server
