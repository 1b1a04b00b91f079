#include "server/pushes/delivery_loop.hpp"

#include <algorithm>
#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <functional>
#include <iterator>
#include <map>
#include <string_view>
#include <unordered_map>

#include "core/env.hpp"
#include "core/overloaded.hpp"
#include "server/async/runtime.hpp"
#include "server/pushes/compose.hpp"
#include "server/pushes/push_kinds.hpp"
#include "server/sessions/push_filter.hpp"
#include "server/state/events.hpp"
#include "server/state/lookups.hpp"
#include "server/state/server_state.hpp"
#include "server/state/threads_by_id.hpp"
#include "server/async/signal.hpp"
#include "server/async/broadcast.hpp"

namespace zenip::server::pushes {
namespace {

namespace asio = boost::asio;
using namespace boost::asio::experimental::awaitable_operators;

bool present_with_channel(const model::Collaborator& c) { return !c.left_at && c.channel; }

bool kind_subscribed(const model::Session& session, std::string_view kind) {
  return std::any_of(session.collaborators.begin(), session.collaborators.end(), [&](const model::Collaborator& c) {
    return present_with_channel(c) &&
           std::find(c.channel->kinds.begin(), c.channel->kinds.end(), kind) != c.channel->kinds.end();
  });
}

bool reply_withheld(const model::Comment& thread, std::string_view reply_id) {
  return std::any_of(thread.notices.begin(), thread.notices.end(), [&](const model::Notice& n) {
    return n.kind == model::NoticeKind::withheld && n.message == reply_id && !n.released;
  });
}

enum class Wanted { no, now, at_send };

// A message of the human's goes at once while the session sends at once, else with the
// human's next Send.
Wanted human_message(const model::Session& session) { return session.auto_send ? Wanted::now : Wanted::at_send; }

// `thread` is the conversation the event is about as the decision sees it: the one the
// broadcast carries, or, for an event read back from the log, the thread as it is now.
Wanted wants_message(const model::Session& session, const model::Event& event, const model::Comment* thread) {
  return std::visit(Overloaded{
                        [&](const model::CommentAdded&) {
                          const model::Comment& c = *thread;
                          if (c.status == model::CommentStatus::pending) return Wanted::no;
                          if (c.author == model::Author::agent) return c.to.empty() ? Wanted::no : Wanted::now;
                          return human_message(session);
                        },
                        [&](const model::CommentReplied& replied) {
                          const model::Reply& r = *replied.reply;
                          if (r.github) return Wanted::no;
                          if (r.author == model::Author::agent) {
                            return !r.to.empty() && !reply_withheld(*thread, r.id) ? Wanted::now : Wanted::no;
                          }
                          return human_message(session);
                        },
                        [](const model::QuestionsAnswered&) { return Wanted::now; },
                        [](const NoThreadMessage auto&) { return Wanted::now; },
                    },
                    event.payload);
}

// The decision for an event of that session (none: the session is gone).
Wanted wants_push_in(const model::Session* session, const model::Event& event, const model::Comment* thread) {
  if (session == nullptr) return Wanted::no;
  if (std::none_of(session->collaborators.begin(), session->collaborators.end(), present_with_channel)) {
    return Wanted::no;
  }
  const std::size_t index = event.payload.index();
  if (!pushed_by_default(index) && !kind_subscribed(*session, model::event_kinds[index])) return Wanted::no;
  return wants_message(*session, event, thread);
}

Wanted wants_push(ServerState& state, const model::Event& event) {
  if (!event.session_id) return Wanted::no;
  auto session = session_by_id(state, *event.session_id);
  return wants_push_in(session ? &*session : nullptr, event, carried_thread(event.payload));
}

// The human's messages that wait for Send, per session, oldest first. The hand back
// that Send makes carries them, so that the agent reads what it was handed.
using WaitingForSend = std::map<std::string, std::vector<model::Event>>;

// Whether the event is kept for the batch: a message waiting for Send is kept aside
// instead, and a hand back takes the messages of its session that waited.
bool keep_event(ServerState& state, WaitingForSend& waiting, Batch& batch, const model::Event& event) {
  switch (wants_push(state, event)) {
    case Wanted::no:
      return false;
    case Wanted::at_send:
      waiting[*event.session_id].push_back(event);
      return false;
    case Wanted::now:
      break;
  }
  if (std::holds_alternative<model::ReviewSubmitted>(event.payload)) {
    auto held = waiting.find(*event.session_id);
    if (held != waiting.end()) {
      auto& kept = batch[*event.session_id];
      kept.insert(kept.end(), std::make_move_iterator(held->second.begin()), std::make_move_iterator(held->second.end()));
      waiting.erase(held);
    }
  }
  return true;
}

// The human's messages that waited for Send when the server last stopped, read back
// from the event log, which keeps them through a restart: those of a session that does
// not send at once written after its last hand back. Gives the cursor the log was read
// up to. One hold of the state lock over the log, each session and thread found by id:
// a start on a large store pays for its log and its records, not for their product,
// and only the messages kept are copied, with their threads as they are now.
std::uint64_t restore_waiting(ServerState& state, WaitingForSend& waiting) {
  auto store = state.lock_store();
  const std::uint64_t cursor = store->cursor;
  // Each session by id (the first of an id), and the latest hand back of the sessions of
  // each id, the store's own standing for it when later.
  std::unordered_map<std::string_view, const model::Session*> sessions;
  std::unordered_map<std::string_view, std::optional<time::Timestamp>> handed_back;
  for (const auto& session : store->sessions) {
    sessions.emplace(session.id, &session);
    auto [at, fresh] = handed_back.try_emplace(session.id, store->handed_back_at);
    if (session.handed_back_at && (!at->second || *at->second < *session.handed_back_at)) {
      at->second = session.handed_back_at;
    }
  }
  ThreadsById threads;
  for (const auto& event : store->events) {
    if (const auto* thread = carried_thread(event.payload)) threads.want(thread->id);
  }
  threads.find_in(store->comments);
  auto handed_back_at = [&](std::string_view session_id) {
    auto found = handed_back.find(session_id);
    return found == handed_back.end() ? store->handed_back_at : found->second;
  };
  for (const auto& event : store->events) {
    if (!event.session_id || !event_matches(EventFilter{}, event)) continue;
    if (std::holds_alternative<model::ReviewSubmitted>(event.payload)) {
      waiting.erase(*event.session_id);
      continue;
    }
    const auto* logged = carried_thread(event.payload);
    const model::Comment* now = logged != nullptr ? threads.find(logged->id) : nullptr;
    auto session = sessions.find(*event.session_id);
    const model::Session* owner = session == sessions.end() ? nullptr : session->second;
    if (wants_push_in(owner, event, now != nullptr ? now : logged) != Wanted::at_send) continue;
    // The log's own hand back orders messages of the same moment; the session's time
    // stands for one the log no longer holds.
    const auto since = handed_back_at(*event.session_id);
    if (since && event.ts < *since) continue;
    model::Event kept = event;
    if (now != nullptr) *carried_thread(kept.payload) = *now;
    waiting[*event.session_id].push_back(std::move(kept));
  }
  return cursor;
}

// Gives the compose to the blocking pool and waits for it.
async::Task<void> flush_session(std::shared_ptr<ServerState> state, async::Runtime& runtime, Batch& batch,
                                const std::string& session_id) {
  auto found = batch.find(session_id);
  if (found == batch.end()) co_return;
  std::vector<model::Event> events = std::move(found->second);
  batch.erase(found);
  std::function<void()> compose = [state, session_id, events = std::move(events)] {
    compose_push(*state, session_id, events);
  };
  // Named first: GCC 12 destroys a temporary inside a co_await expression twice.
  auto composing = runtime.run_blocking(std::move(compose));
  co_await std::move(composing);
}

async::Task<void> flush_all(std::shared_ptr<ServerState> state, async::Runtime& runtime, Batch& batch) {
  while (!batch.empty()) {
    const std::string session_id = batch.begin()->first;
    auto flushing = flush_session(state, runtime, batch, session_id);
    co_await std::move(flushing);
  }
}

// Adds a kept event; an urgent one sends its session's batch at once.
async::Task<void> take_in(std::shared_ptr<ServerState> state, async::Runtime& runtime, Batch& batch,
                          const model::Event& event) {
  if (auto urgent = batch_event(batch, event)) {
    auto flushing = flush_session(state, runtime, batch, *urgent);
    co_await std::move(flushing);
  }
}

async::Task<void> delivery_loop(std::shared_ptr<ServerState> state, async::Runtime& runtime) {
  auto receiver = state->events->subscribe();
  WaitingForSend waiting;
  // Subscribed first: an event logged while the log is read comes from both; the
  // broadcast's copy is passed over.
  const std::uint64_t restored = restore_waiting(*state, waiting);
  auto already_read = [&](const model::Event& event) {
    return event.seq <= restored && !model::is_transient(event.payload);
  };
  // The waits below race the events against a window or the stop: they only wake, and
  // the events are taken after, so none goes with a losing side.
  for (;;) {
    auto got = receiver.try_receive();
    if (!got) {
      auto woken = co_await (async::receiver_ready(receiver.core()) || state->shutdown->wait());
      if (woken.index() == 1) co_return;
      continue;
    }
    Batch batch;
    if (!got->value || already_read(*got->value)) continue;  // lag is ignored
    if (!keep_event(*state, waiting, batch, *got->value)) continue;
    auto first = take_in(state, runtime, batch, *got->value);
    co_await std::move(first);
    const auto window_end = clock::steady_now() + push_window;
    while (!batch.empty()) {
      auto more = receiver.try_receive();
      if (!more) {
        auto next = co_await (async::receiver_ready(receiver.core()) || async::sleep_until(window_end) ||
                              state->shutdown->wait());
        if (next.index() == 1) break;
        if (next.index() == 2) co_return;  // a batch still gathering is dropped
        continue;
      }
      if (!more->value || already_read(*more->value) || !keep_event(*state, waiting, batch, *more->value)) continue;
      auto taking = take_in(state, runtime, batch, *more->value);
      co_await std::move(taking);
    }
    auto flushing = flush_all(state, runtime, batch);
    co_await std::move(flushing);
  }
}

}  // namespace

bool is_urgent_push_kind(const model::EventPayload& payload) {
  return std::visit(
      Overloaded{[](const UrgentPush auto&) { return true; }, [](const UnhurriedPush auto&) { return false; }},
      payload);
}

std::optional<std::string> batch_event(Batch& batch, const model::Event& event) {
  if (!event.session_id) return std::nullopt;
  batch[*event.session_id].push_back(event);
  if (is_urgent_push_kind(event.payload)) return *event.session_id;
  return std::nullopt;
}

void start_push_delivery(const std::shared_ptr<ServerState>& state, async::Runtime& runtime) {
  runtime.spawn(delivery_loop(state, runtime), "the push delivery");
}

}  // namespace zenip::server::pushes
