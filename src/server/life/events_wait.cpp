// `events.wait`: answers from the event log first, so nothing since the caller's
// cursor is lost, then sleeps on the event broadcast until a matching event, its
// time limit or the server's stop. No polling, no blocked thread.
#include <algorithm>
#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <chrono>
#include <optional>

#include "core/env.hpp"
#include "model/events/event.hpp"
#include "model/server/server_params.hpp"
#include "model/server/server_results.hpp"
#include "server/api/answer.hpp"
#include "server/api/dispatch.hpp"
#include "server/api/families.hpp"
#include "server/state/errors.hpp"
#include "server/state/events.hpp"
#include "server/state/lookups.hpp"
#include "server/state/server_state.hpp"
#include "server/async/signal.hpp"
#include "server/async/broadcast.hpp"
#include "server/async/runtime.hpp"

namespace zenip::server::api {

namespace {

namespace asio = boost::asio;

constexpr std::uint64_t default_wait_ms = 600'000;
constexpr std::uint64_t longest_wait_ms = 3'600'000;

// A session by id, else the live session of that name.
std::string resolve_session(ServerState& state, const std::string& target) {
  auto store = state.lock_store();
  for (const auto& session : store->sessions) {
    if (session.id == target) return session.id;
  }
  for (const auto& session : store->sessions) {
    if (!session.closed && session.name == target) return session.id;
  }
  throw Error::from_body({"not_found", "unknown session `" + target + "`"});
}

std::string resolve_document(ServerState& state, const std::string& target) {
  auto document = find_document_copy(state, target);
  if (!document) throw not_found_error(unknown_document_error(target));
  return document->id;
}

// Written straight to text: a backlog answer can hold megabytes of conversations.
std::string wait_answer(std::uint64_t cursor, std::vector<model::Event> events, bool timed_out) {
  return write_entry_result_text<methods::events_wait>(model::EventsWaitResult{cursor, std::move(events), timed_out});
}

// The log's events from the caller's cursor, at most an answer's worth: the cursor is
// the last event's, from which the caller asks for the rest.
std::string backlog_answer(EventsPage backlog) {
  const std::uint64_t last = backlog.events.back().seq;
  return wait_answer(last, std::move(backlog.events), false);
}

// A logged event counts when its number is past the start cursor. A broadcast-only
// event carries the cursor of the latest logged one, which is the start cursor itself
// when nothing was logged since the wait began: it counts from that cursor on, or a
// wait for such a kind could never be answered.
bool arrived_after(const model::Event& event, std::uint64_t start) {
  return model::is_transient(event.payload) ? event.seq >= start : event.seq > start;
}

async::Task<std::string> wait_for_events(Call& call) {
  using namespace asio::experimental::awaitable_operators;
  auto params = read_params<model::EventsWaitParams>(call.params);
  ServerState& state = *call.state;
  EventFilter filter{params.kinds, std::nullopt, std::nullopt};
  if (params.session) filter.session = resolve_session(state, *params.session);
  if (params.document) filter.document = resolve_document(state, *params.document);

  // Subscribed before the log is read: no event falls between the two.
  auto receiver = state.events->subscribe();
  const std::uint64_t cursor = current_cursor(state);
  if (params.since && *params.since > cursor) {
    // A cursor this server never gave (its store came back from a backup): the caller
    // catches up from the whole log and takes the server's cursor, rather than
    // waiting for numbers that mean other events here.
    // An answer cut short gives its last event's cursor instead, so that the rest comes next.
    auto backlog = events_page_since(state, 0, filter);
    const std::uint64_t next = backlog.complete || backlog.events.empty() ? cursor : backlog.events.back().seq;
    co_return wait_answer(next, std::move(backlog.events), false);
  }
  const std::uint64_t start = params.since.value_or(cursor);
  if (auto backlog = events_page_since(state, start, filter); !backlog.events.empty()) {
    co_return backlog_answer(std::move(backlog));
  }
  // Without a transport that reports its caller leaving, a signal nobody fires.
  auto left = call.caller_left ? call.caller_left : std::make_shared<CallerGone>();
  std::optional<ListenerGuard> listening;
  if (params.announce && !left->gone) listening.emplace(listener_joined(call.state));
  // Kept apart from `listening`, which a caller that leaves resets: the event stays
  // alive in the receiver until it is read.
  const model::Event* own_announcement = listening ? listening->announcement() : nullptr;

  const auto wait = std::chrono::milliseconds(std::min(params.timeout_ms.value_or(default_wait_ms), longest_wait_ms));
  const auto deadline = clock::steady_now() + wait;
  if (wait.count() == 0) co_return wait_answer(start, {}, true);
  for (;;) {
    // Asked on every turn: a wake that lands just as another one wins the race below
    // is thrown away with the losing side. A caller that left no longer shows as
    // listening; its wait still ends as its own time and events say, and its reply
    // goes out in case the caller only closed its sending side.
    if (left->gone) listening.reset();
    auto woken = co_await (async::receiver_ready(receiver.core()) || async::sleep_until(deadline) ||
                           state.shutdown->wait() || left->signal.wait());
    if (woken.index() == 1) co_return wait_answer(start, {}, true);
    if (woken.index() == 2) throw api_error("server_stopping", "the server is shutting down");
    while (auto got = receiver.try_receive()) {
      if (got->value) {
        const model::Event& event = *got->value;
        if (&event == own_announcement) continue;
        if (arrived_after(event, start) && event_matches(filter, event)) {
          co_return wait_answer(event.seq, {event}, false);
        }
        continue;
      }
      // Fell behind the broadcast: what it dropped is still in the log.
      if (auto backlog = events_page_since(state, start, filter); !backlog.events.empty()) {
        co_return backlog_answer(std::move(backlog));
      }
    }
  }
}

}  // namespace

void add_events_methods(MethodTable& table) { table.add_written_task(methods::events_wait, wait_for_events); }

}  // namespace zenip::server::api
