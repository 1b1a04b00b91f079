#pragma once
// What every change of a queue's entries ends with, and the selections the queue
// methods and the queue tick share. Called under the state lock, inside the caller's
// commit: the events go into the caller's change list.
//
// A queue is never kept empty: remove_emptied_queue drops it with its last entry. When
// another agent becomes first, it is told with `queue_first` (the queue, the agent, its
// thread, the agents behind it and, when known, "<previous first> <word>").
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/time.hpp"
#include "model/agents/collaborator.hpp"
#include "model/sessions/queue.hpp"
#include "model/sessions/session.hpp"
#include "server/state/commit.hpp"

namespace zenip::server {

// Removes the queue of that name when it has no entries.
void remove_emptied_queue(std::vector<model::Queue>& queues, std::string_view name);

// After a change of the queue's entries: sets the session's `updated_at`, drops the
// queue when empty, restarts `first_since` and clears `overdue` and queues
// `queue_first` when the first agent is another than `first_before`, and queues
// `session_updated` in every case. `word` is "done", "back" or "left" (none for join).
void update_queue_times(model::Session& session, std::string_view name, const std::optional<std::string>& first_before,
                        const std::optional<std::string>& word, ChangeList& changes, time::Timestamp now);

// The queue of that name in the session; none when there is none.
model::Queue* queue_named(std::vector<model::Queue>& queues, std::string_view name);
// Copies of every queue without a name, else of the one with exactly that name.
std::vector<model::Queue> shown_queues(const std::vector<model::Queue>& queues, const std::optional<std::string>& name);

// The first entry has stood first for 1800 whole seconds or more, and this is not yet
// reported (`overdue` not set).
bool queue_overdue_now(const model::Queue& queue, time::Timestamp now);
// The agents of entries that no active collaborator (no `left_at`) has the name of, in
// entry order, repeats kept.
std::vector<std::string> departed_agents(const std::vector<model::QueueEntry>& entries,
                                         const std::vector<model::Collaborator>& collaborators);
// The entries without those of the named agents, order kept.
std::vector<model::QueueEntry> remove_entries_of(const std::vector<model::QueueEntry>& entries,
                                                 const std::vector<std::string>& agents);

}  // namespace zenip::server
