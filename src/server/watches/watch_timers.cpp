#include "server/watches/watch_timers.hpp"

#include <boost/asio/awaitable.hpp>
#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <algorithm>
#include <functional>

#include "core/env.hpp"
#include "core/error.hpp"
#include "core/log.hpp"
#include "server/async/runtime.hpp"
#include "server/documents/file_watch.hpp"
#include "server/state/server_state.hpp"
#include "server/documents/recent_writes.hpp"
#include "server/watches/watch_check.hpp"
#include "server/async/signal.hpp"
#include "server/async/broadcast.hpp"

namespace zenip::server {
namespace {

namespace asio = boost::asio;
constexpr std::string_view timers_target = "zenip::watches";

void guarded_check(ServerState& state, const std::string& document_id) {
  try {
    check_watches(state, document_id);
  } catch (...) {
    log::warn(timers_target, "the watch check of {} failed: {}", document_id, current_error().message());
  }
}

async::Task<void> run_due_checks(std::shared_ptr<ServerState> state, async::Runtime& runtime,
                                 WatchCheckSchedule& schedule) {
  for (const auto& id : schedule.take_due(clock::steady_now())) {
    // Named: a temporary inside co_await would be destroyed twice (GCC 12).
    std::function<void()> check = [state, id] { guarded_check(*state, id); };
    auto checking = runtime.run_blocking(std::move(check));
    co_await std::move(checking);
  }
}

async::Task<void> watch_timers_loop(std::shared_ptr<ServerState> state, async::Runtime& runtime) {
  using namespace asio::experimental::awaitable_operators;
  auto receiver = state->events->subscribe();
  WatchCheckSchedule schedule;
  for (;;) {
    // Events already there are taken before the time is looked at.
    while (auto got = receiver.try_receive()) handle_watch_event(*state, schedule, *got, clock::steady_now());
    auto checks = run_due_checks(state, runtime, schedule);
    co_await std::move(checks);
    // Only woken here: the events are taken at the top, so none goes with a losing side.
    if (auto due = schedule.next_due()) {
      auto woken = co_await (async::receiver_ready(receiver.core()) || async::sleep_until(*due) ||
                             state->shutdown->wait());
      if (woken.index() == 2) co_return;
    } else {
      auto woken = co_await (async::receiver_ready(receiver.core()) || state->shutdown->wait());
      if (woken.index() == 1) co_return;
    }
  }
}

}  // namespace

void WatchCheckSchedule::changed(const std::string& document_id, Clock::time_point now) {
  pending_.try_emplace(document_id, now + delay);
}

std::optional<WatchCheckSchedule::Clock::time_point> WatchCheckSchedule::next_due() const {
  if (pending_.empty()) return std::nullopt;
  return std::min_element(pending_.begin(), pending_.end(),
                          [](const auto& a, const auto& b) { return a.second < b.second; })
      ->second;
}

std::vector<std::string> WatchCheckSchedule::take_due(Clock::time_point now) {
  std::vector<std::pair<Clock::time_point, std::string>> due;
  for (auto it = pending_.begin(); it != pending_.end();) {
    if (it->second <= now) {
      due.emplace_back(it->second, it->first);
      it = pending_.erase(it);
    } else {
      ++it;
    }
  }
  std::sort(due.begin(), due.end());
  std::vector<std::string> ids;
  for (auto& [at, id] : due) ids.push_back(std::move(id));
  return ids;
}

std::vector<std::string> watched_documents(ServerState& state) {
  std::vector<std::string> ids;
  auto store = state.lock_store();
  for (const auto& session : store->sessions) {
    for (const auto& watch : session.watches) {
      if (std::find(ids.begin(), ids.end(), watch.document_id) == ids.end()) ids.push_back(watch.document_id);
    }
  }
  return ids;
}

void handle_watch_event(ServerState& state, WatchCheckSchedule& schedule,
                        const async::Received<model::Event>& received, WatchCheckSchedule::Clock::time_point now) {
  if (!received.value) {
    // Fell behind: the changes in between are unknown, so every watched document is
    // looked at again.
    for (const auto& id : watched_documents(state)) schedule.changed(id, now);
    return;
  }
  const model::Event& event = *received.value;
  if (std::holds_alternative<model::DocumentChanged>(event.payload)) {
    const auto& id = std::get<model::DocumentChanged>(event.payload).document->id;
    if (document_has_watch(state, id)) schedule.changed(id, now);
  } else if (const auto* page = std::get_if<model::PageEdited>(&event.payload)) {
    rehash_watched_file(state, page->path, std::nullopt);
  } else if (const auto* diagram = std::get_if<model::DiagramEdited>(&event.payload)) {
    rehash_watched_file(state, diagram->path, std::nullopt);
  }
}

void start_watch_timers(const std::shared_ptr<ServerState>& state, async::Runtime& runtime) {
  runtime.spawn(watch_timers_loop(state, runtime), "the watch timers");
}

}  // namespace zenip::server
