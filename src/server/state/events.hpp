#pragma once
// Reading the change events: the filter of `events.wait`, the logged events after a
// seq, the count of waiting listeners with its `listeners_changed` announcements, and
// the small helpers with which changes queue events about sessions and threads.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/conversations/comment.hpp"
#include "model/events/event.hpp"
#include "model/conversations/notice.hpp"
#include "model/sessions/session.hpp"
#include "server/state/commit.hpp"
#include "server/state/store.hpp"

namespace zenip::server {

class ServerState;

struct EventFilter {
  std::vector<std::string> kinds;  // kind names; empty: every stored kind
  std::optional<std::string> session;
  std::optional<std::string> document;
};

// A transient kind passes only when `kinds` names it; a named session or document must
// be carried by the event, equal byte for byte.
bool event_matches(const EventFilter& filter, const model::Event& event);

// Copies of the logged events after `since` that pass the filter, oldest first. An
// event carrying a conversation gets the thread as it is now (the log keeps it
// reduced); a thread gone since keeps the reduced copy. Under the state lock. Each
// carried thread is found by id once per call, not searched for per event: the cost
// follows the events and the store's conversations, never their product.
std::vector<model::Event> collect_events_since(const Store& store, std::uint64_t since, const EventFilter& filter);
// The same, taking the state lock.
std::vector<model::Event> events_since(ServerState& state, std::uint64_t since, const EventFilter& filter);

// What one answer of `events.wait` may carry: every event of the log's replies to a long
// conversation carries that whole conversation as it is now, so the log's answer would
// grow as the square of its replies (a quarter of a gigabyte at 1,400). An answer stops
// before the conversations it carries pass about this many bytes of JSON (as estimated:
// about 0.6 MB written, for threads of a few short replies); its cursor is its last
// event's, so asking again from it gets the rest, and nothing is lost. The bound also
// bounds the copies made under the state lock: at 4 MiB a read held it for 12 ms.
inline constexpr std::size_t events_answer_budget = std::size_t{1} << 20;

// Events after a cursor, oldest first, and whether they are all of them.
struct EventsPage {
  std::vector<model::Event> events;
  bool complete = true;
};

// What a read of the log takes under the lock: the matching events as logged, each
// distinct thread they carry copied once, and which thread each event gets. The
// events are made whole after the lock is released, so that a thread carried by many
// events (every reply of a long conversation) is copied under the lock only once.
struct EventsRead {
  static constexpr std::size_t no_thread = static_cast<std::size_t>(-1);
  std::vector<model::Event> events;
  std::vector<model::Comment> threads;
  std::vector<std::size_t> thread_of;  // per event: its thread's index in `threads`, or no_thread
  bool complete = true;
};
// The part under the state lock, bounded as collect_events_page is.
EventsRead read_events(const Store& store, std::uint64_t since, const EventFilter& filter, std::size_t budget);
// The part after it: each event with its thread as read.
EventsPage whole_events(EventsRead read);

// Like collect_events_since, stopping before the event with which the conversations
// carried would pass `budget` bytes (as estimated); the first event always comes,
// however large. Under the state lock.
EventsPage collect_events_page(const Store& store, std::uint64_t since, const EventFilter& filter,
                               std::size_t budget);
// The same, taking the state lock only to copy the events as logged and each thread
// they carry once; the events are made whole after it.
EventsPage events_page_since(ServerState& state, std::uint64_t since, const EventFilter& filter,
                             std::size_t budget = events_answer_budget);

// About the bytes of the conversation's JSON: its texts and a share for the keys of each
// record in it. Cheap to reckon (no writing), good to the size class, which is all an
// answer's bound needs.
std::size_t estimated_json_size(const model::Comment& thread);

// Held by a caller of `events.wait` while it waits; dropping it (on any way out) ends
// the listening. Joining and leaving each broadcast `listeners_changed` with the new
// count, the current cursor as seq, unlogged and unsaved.
class ListenerGuard {
 public:
  explicit ListenerGuard(std::shared_ptr<ServerState> state) : state_(std::move(state)) {}
  ListenerGuard(ListenerGuard&&) noexcept = default;
  ListenerGuard& operator=(ListenerGuard&& other) noexcept;
  ListenerGuard(const ListenerGuard&) = delete;
  ListenerGuard& operator=(const ListenerGuard&) = delete;
  ~ListenerGuard();

  // The `listeners_changed` this join broadcast: a wait that listens for that kind
  // itself is not answered by its own arrival.
  const model::Event* announcement() const { return announcement_.get(); }

 private:
  friend ListenerGuard listener_joined(const std::shared_ptr<ServerState>& state);
  std::shared_ptr<ServerState> state_;
  std::shared_ptr<const model::Event> announcement_;
};

ListenerGuard listener_joined(const std::shared_ptr<ServerState>& state);

// Queues `session_updated` carrying a copy of the session.
void queue_session_event(ChangeList& changes, const model::Session& session);
// Appends the notice to the thread with that id and queues `comment_updated` with a
// copy of the thread; an unknown thread drops the notice and queues nothing.
void add_comment_notice(Store& store, ChangeList& changes, std::string_view thread_id, model::Notice notice);
// A `left` notice for each (agent, thread) pair that names a thread.
void add_comment_notices(Store& store, ChangeList& changes,
                         const std::vector<std::pair<std::string, std::optional<std::string>>>& pairs,
                         time::Timestamp at);

// A progress update marks its agent active: the first collaborator of that name that
// has not left gets `active_at` = now and `active_by` = text, unless it was marked less
// than 30 seconds ago. True when the record changed (the caller then queues
// queue_session_event, so the pages hear of it at most every 30 seconds per agent).
bool mark_agent_active(model::Session& session, std::string_view agent, std::string_view text, time::Timestamp now);

// The ids of the thread's trailing agent replies (after the human's last reply) that a
// `withheld` notice not yet released holds back, in reply order.
std::vector<std::string> released_reply_ids(const model::Comment& thread);
// A `comment_replied` event for each of those replies, outside the log: seq the cursor
// read at that moment, ts now, the reply and a full copy of the thread.
std::vector<model::Event> delivery_events(ServerState& state, const model::Comment& thread,
                                          const std::vector<std::string>& ids);

}  // namespace zenip::server
