#include "server/state/events.hpp"

#include <algorithm>
#include <deque>
#include <limits>
#include <unordered_map>

#include <boost/unordered/unordered_flat_map.hpp>

#include "server/state/clock.hpp"
#include "server/state/server_state.hpp"
#include "server/state/threads_by_id.hpp"
#include "server/async/broadcast.hpp"

namespace zenip::server {

namespace {

std::shared_ptr<const model::Event> announce_listeners(ServerState& state, std::uint64_t count) {
  return state.events->send(model::Event{current_cursor(state), server_now(), std::nullopt, std::nullopt,
                                 model::ListenersChanged{count}});
}

}  // namespace

bool event_matches(const EventFilter& filter, const model::Event& event) {
  const std::string_view kind = model::kind_of(event.payload);
  const bool named = std::find(filter.kinds.begin(), filter.kinds.end(), kind) != filter.kinds.end();
  if (model::is_transient(event.payload) && !named) return false;
  if (filter.session && event.session_id != filter.session) return false;
  if (filter.document && event.document_id != filter.document) return false;
  return filter.kinds.empty() || named;
}

namespace {

// The log's events after `since`: the seqs rise strictly, so skip to the first after it.
std::deque<model::Event>::const_iterator first_after(const Store& store, std::uint64_t since) {
  return std::upper_bound(store.events.begin(), store.events.end(), since,
                          [](std::uint64_t seq, const model::Event& e) { return seq < e.seq; });
}

// The keys of a conversation alone, without any text: no estimate is smaller.
constexpr std::size_t thread_keys_estimate = 520;

// The threads of the store that the matching events from `first` carry, by id: as many
// as an answer bounded by `budget` can reach. Each thread the answer carries adds at
// least thread_keys_estimate to its estimate, so a bounded answer stops at its
// `enough`th distinct thread at the latest (never at its first): the ids after that
// thread's are not asked for. Ids no longer in the store carry nothing, so when too few
// of those asked were found, the rest of the log's ids are asked for too.
ThreadsById carried_threads(const Store& store, std::deque<model::Event>::const_iterator first,
                            const EventFilter& filter, std::size_t budget) {
  const std::size_t enough = std::max<std::size_t>(2, budget / thread_keys_estimate + 1);
  ThreadsById threads;
  auto it = first;
  auto want_until = [&](std::size_t count) {
    for (; it != store.events.end() && threads.size() < count; ++it) {
      if (!event_matches(filter, *it)) continue;
      if (const auto* comment = carried_thread(it->payload)) threads.want(comment->id);
    }
  };
  want_until(enough);
  if (threads.empty()) return threads;
  if (threads.find_in(store.comments) < enough && it != store.events.end()) {
    want_until(std::numeric_limits<std::size_t>::max());
    threads.find_in(store.comments);
  }
  return threads;
}

}  // namespace

std::size_t estimated_json_size(const model::Comment& thread) {
  // The keys and the short values of a record with every key written, measured on the
  // compact writer's output of typical records, rounded up.
  constexpr std::size_t thread_keys = thread_keys_estimate;
  constexpr std::size_t reply_keys = 260;
  constexpr std::size_t reference_keys = 160;
  constexpr std::size_t notice_keys = 140;
  constexpr std::size_t attachment_keys = 220;
  auto text = [](const std::optional<std::string>& t) { return t ? t->size() : 0; };
  std::size_t size = thread_keys + thread.body.size() + text(thread.title) +
                     thread.refs.size() * reference_keys + thread.attachments.size() * attachment_keys +
                     thread.notices.size() * notice_keys + thread.context.size() * reference_keys;
  for (const auto& reply : thread.replies) {
    size += reply_keys + reply.body.size() + text(reply.waiting) + reply.refs.size() * reference_keys +
            reply.attachments.size() * attachment_keys + reply.until.size() * notice_keys;
    for (const auto& suggestion : reply.suggestions) size += suggestion.size() + 4;
  }
  for (const auto& suggestion : thread.suggestions) size += suggestion.size() + 4;
  return size;
}

EventsRead read_events(const Store& store, std::uint64_t since, const EventFilter& filter, std::size_t budget) {
  EventsRead read;
  const auto first = first_after(store, since);
  const ThreadsById found = carried_threads(store, first, filter, budget);
  // Each thread's place among the copies, and its estimate, reckoned once.
  boost::unordered_flat_map<const model::Comment*, std::pair<std::size_t, std::size_t>> taken;
  std::size_t carried = 0;
  for (auto it = first; it != store.events.end(); ++it) {
    if (!event_matches(filter, *it)) continue;
    const auto* comment = carried_thread(it->payload);
    const model::Comment* thread = comment != nullptr ? found.find(comment->id) : nullptr;
    std::size_t index = EventsRead::no_thread;
    if (thread != nullptr) {
      auto [entry, fresh] = taken.try_emplace(thread, 0, 0);
      if (fresh) entry->second = {EventsRead::no_thread, estimated_json_size(*thread)};
      if (!read.events.empty() && carried + entry->second.second > budget) {
        read.complete = false;
        break;
      }
      carried += entry->second.second;
      if (entry->second.first == EventsRead::no_thread) {
        entry->second.first = read.threads.size();
        read.threads.push_back(*thread);
      }
      index = entry->second.first;
    }
    // The logged copy of the thread is replaced by the store's in whole_events.
    read.events.push_back(thread != nullptr ? copy_without_thread(*it) : *it);
    read.thread_of.push_back(index);
  }
  return read;
}

EventsPage whole_events(EventsRead read) {
  // The last event of a thread takes the copy, the others copy it.
  std::vector<std::size_t> last_use(read.threads.size(), 0);
  for (std::size_t i = 0; i < read.events.size(); ++i) {
    if (read.thread_of[i] != EventsRead::no_thread) last_use[read.thread_of[i]] = i;
  }
  for (std::size_t i = 0; i < read.events.size(); ++i) {
    const std::size_t t = read.thread_of[i];
    if (t == EventsRead::no_thread) continue;
    model::Comment& carried = *carried_thread(read.events[i].payload);
    if (last_use[t] == i) {
      carried = std::move(read.threads[t]);
    } else {
      carried = read.threads[t];
    }
  }
  return EventsPage{std::move(read.events), read.complete};
}

EventsPage collect_events_page(const Store& store, std::uint64_t since, const EventFilter& filter,
                               std::size_t budget) {
  return whole_events(read_events(store, since, filter, budget));
}

std::vector<model::Event> collect_events_since(const Store& store, std::uint64_t since, const EventFilter& filter) {
  return collect_events_page(store, since, filter, std::numeric_limits<std::size_t>::max()).events;
}

std::vector<model::Event> events_since(ServerState& state, std::uint64_t since, const EventFilter& filter) {
  return events_page_since(state, since, filter, std::numeric_limits<std::size_t>::max()).events;
}

EventsPage events_page_since(ServerState& state, std::uint64_t since, const EventFilter& filter,
                             std::size_t budget) {
  EventsRead read;
  {
    auto store = state.lock_store();
    read = read_events(*store, since, filter, budget);
  }
  return whole_events(std::move(read));
}

ListenerGuard& ListenerGuard::operator=(ListenerGuard&& other) noexcept {
  if (this != &other) {
    ListenerGuard old(std::move(*this));
    state_ = std::move(other.state_);
    announcement_ = std::move(other.announcement_);
  }
  return *this;
}

ListenerGuard::~ListenerGuard() {
  if (!state_) return;
  const std::int64_t old = state_->listeners.fetch_sub(1);
  try {
    announce_listeners(*state_, old > 0 ? static_cast<std::uint64_t>(old - 1) : 0);
  } catch (...) {
    // The count is already down; a lost announcement only leaves the pages' number stale.
  }
}

ListenerGuard listener_joined(const std::shared_ptr<ServerState>& state) {
  const std::int64_t count = state->listeners.fetch_add(1) + 1;
  ListenerGuard guard(state);
  guard.announcement_ = announce_listeners(*state, count > 0 ? static_cast<std::uint64_t>(count) : 0);
  return guard;
}

void queue_session_event(ChangeList& changes, const model::Session& session) {
  changes.push(session.id, std::nullopt, model::SessionUpdated{session});
}

void add_comment_notice(Store& store, ChangeList& changes, std::string_view thread_id, model::Notice notice) {
  auto thread = std::find_if(store.comments.begin(), store.comments.end(),
                             [&](const model::Comment& c) { return c.id == thread_id; });
  if (thread == store.comments.end()) return;
  thread->notices.push_back(std::move(notice));
  changes.push(thread->session_id, thread->document_id, model::CommentUpdated{*thread});
}

void add_comment_notices(Store& store, ChangeList& changes,
                         const std::vector<std::pair<std::string, std::optional<std::string>>>& pairs,
                         time::Timestamp at) {
  for (const auto& [agent, thread] : pairs) {
    if (!thread) continue;
    model::Notice notice;
    notice.kind = model::NoticeKind::left;
    notice.agent = agent;
    notice.at = at;
    add_comment_notice(store, changes, *thread, std::move(notice));
  }
}

bool mark_agent_active(model::Session& session, std::string_view agent, std::string_view text, time::Timestamp now) {
  auto it = std::find_if(session.collaborators.begin(), session.collaborators.end(),
                         [&](const model::Collaborator& c) { return c.name == agent && !c.left_at; });
  if (it == session.collaborators.end()) return false;
  if (it->active_at) {
    constexpr std::int64_t billion = 1'000'000'000;
    const std::int64_t nanos = static_cast<std::int64_t>(now.nanos) - static_cast<std::int64_t>(it->active_at->nanos);
    const std::int64_t elapsed = (now.seconds - it->active_at->seconds) * billion + nanos;
    if (elapsed < 30 * billion) return false;  // also a clock that went backwards
  }
  it->active_at = now;
  it->active_by = std::string(text);
  return true;
}

std::vector<std::string> released_reply_ids(const model::Comment& thread) {
  auto last_human = std::find_if(thread.replies.rbegin(), thread.replies.rend(),
                                 [](const model::Reply& r) { return r.author == model::Author::user; });
  std::vector<std::string> ids;
  for (auto it = last_human.base(); it != thread.replies.end(); ++it) {
    const bool held = std::any_of(thread.notices.begin(), thread.notices.end(), [&](const model::Notice& n) {
      return n.kind == model::NoticeKind::withheld && !n.released && n.message == it->id;
    });
    if (held) ids.push_back(it->id);
  }
  return ids;
}

std::vector<model::Event> delivery_events(ServerState& state, const model::Comment& thread,
                                          const std::vector<std::string>& ids) {
  std::vector<model::Event> events;
  for (const auto& reply : thread.replies) {
    if (std::find(ids.begin(), ids.end(), reply.id) == ids.end()) continue;
    events.push_back(model::Event{current_cursor(state), server_now(), thread.session_id, thread.document_id,
                                  model::CommentReplied{thread, reply}});
  }
  return events;
}

}  // namespace zenip::server
