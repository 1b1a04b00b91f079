/*
 * Holds the bookkeeping that follows a change of a queue's entries, and the lookups and filters
 * around it. A caller notes the first agent, changes the entries and then calls
 * update_queue_times, which compares the old first agent with the new one to decide whether a new
 * turn began. The filters work on plain lists and return new ones, so the tick can test for work
 * without changing the store.
 */
#include "server/queues/queue_times.hpp"

#include <algorithm>

#include "model/events/event.hpp"
#include "server/state/events.hpp"

namespace zenip::server {
namespace {

// Needs a queue with at least one entry. For entries sam, kim and lee after alex was done, `to` is
// sam, `behind` is kim and lee, and `after` is "alex done".
model::QueueFirst queue_first_event(const model::Queue& queue, const std::optional<std::string>& first_before,
                                    const std::optional<std::string>& word) {
  model::QueueFirst event;
  event.queue = queue.name;
  event.to = queue.entries.front().agent;
  event.thread = queue.entries.front().thread;
  for (std::size_t i = 1; i < queue.entries.size(); ++i) event.behind.push_back(queue.entries[i].agent);
  if (first_before && word) event.after = *first_before + " " + *word;
  return event;
}

}  // namespace

void remove_emptied_queue(std::vector<model::Queue>& queues, std::string_view name) {
  std::erase_if(queues, [&](const model::Queue& q) { return q.name == name && q.entries.empty(); });
}

// The pointer leads into the vector and is no longer valid once queues are added or erased.
model::Queue* queue_named(std::vector<model::Queue>& queues, std::string_view name) {
  for (auto& queue : queues) {
    if (queue.name == name) return &queue;
  }
  return nullptr;
}

void update_queue_times(model::Session& session, std::string_view name, const std::optional<std::string>& first_before,
                        const std::optional<std::string>& word, ChangeList& changes, time::Timestamp now) {
  session.updated_at = now;
  // Has to come before the comparison below, which reads the front entry and relies on a queue
  // that is found having one.
  remove_emptied_queue(session.queues, name);
  if (model::Queue* queue = queue_named(session.queues, name)) {
    // No previous first agent means the queue was just started, which also begins a turn. With
    // alex before sam, sam leaving keeps alex's turn time and overdue mark, while alex going back
    // makes sam first and restarts both.
    if (!first_before || queue->entries.front().agent != *first_before) {
      queue->first_since = now;
      queue->overdue = false;
      changes.push(session.id, std::nullopt, queue_first_event(*queue, first_before, word));
    }
  }
  queue_session_event(changes, session);
}

std::vector<model::Queue> shown_queues(const std::vector<model::Queue>& queues, const std::optional<std::string>& name) {
  std::vector<model::Queue> shown;
  for (const auto& queue : queues) {
    if (!name || queue.name == *name) shown.push_back(queue);
  }
  return shown;
}

bool queue_overdue_now(const model::Queue& queue, time::Timestamp now) {
  if (queue.overdue || queue.entries.empty() || !queue.first_since) return false;
  // Takes one second off when the nanoseconds have not come round yet, so that only whole seconds
  // count. From 100.9 to 1900.1 is 1900 - 100 - 1 = 1799, still short of the limit.
  return now.seconds - queue.first_since->seconds - (now.nanos < queue.first_since->nanos ? 1 : 0) >=
         model::queue_overdue_secs;
}

std::vector<std::string> departed_agents(const std::vector<model::QueueEntry>& entries,
                                         const std::vector<model::Collaborator>& collaborators) {
  std::vector<std::string> departed;
  for (const auto& entry : entries) {
    // One active collaborator of that name is enough, so an agent that left and is back under the
    // same name keeps its entry.
    bool active = std::any_of(collaborators.begin(), collaborators.end(),
                              [&](const model::Collaborator& c) { return !c.left_at && c.name == entry.agent; });
    if (!active) departed.push_back(entry.agent);
  }
  return departed;
}

std::vector<model::QueueEntry> remove_entries_of(const std::vector<model::QueueEntry>& entries,
                                                 const std::vector<std::string>& agents) {
  std::vector<model::QueueEntry> kept;
  for (const auto& entry : entries) {
    if (std::find(agents.begin(), agents.end(), entry.agent) == agents.end()) kept.push_back(entry);
  }
  return kept;
}

}  // namespace zenip::server
