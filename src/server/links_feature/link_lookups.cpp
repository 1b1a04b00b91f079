/*
 * Answers link previews from a cache and lets callers of the same link share one lookup.
 * join_or_start registers a cell and spawns lookup_task; when that ends, LookupEnd caches the
 * answer, removes the cell from the running lookups and wakes whoever waits on it. wait sleeps on
 * a cell until then or until its limit, and a caller that gives up does not stop the lookup, whose
 * answer still reaches the cache. Tasks share ownership of the state, so it outlives the
 * LinkLookups object while one of them runs.
 */
#include "server/links_feature/link_lookups.hpp"

#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "core/env.hpp"
#include "core/env_setting.hpp"
#include "core/error.hpp"
#include "links/address_policy.hpp"
#include "links/link_kind.hpp"
#include "server/async/runtime.hpp"
#include "server/async/signal.hpp"
#include "server/features.hpp"
#include "server/settings_feature/integration_changes.hpp"
#include "server/state/server_state.hpp"

namespace zenip::server::links {

using Clock = std::chrono::steady_clock;

// The meeting point of one lookup and its callers. The lock guards the other fields, and once
// closed is set the value no longer changes.
struct AnswerCell {
  std::mutex lock;
  std::optional<model::UnfurlResult> value;
  bool closed = false;
  std::vector<std::shared_ptr<async::WakeSignal>> waiters;

  void finish(std::optional<model::UnfurlResult> result) {
    std::vector<std::shared_ptr<async::WakeSignal>> woken;
    {
      std::lock_guard guard(lock);
      // The first answer wins: a second finish changes nothing and wakes nobody.
      if (closed) return;
      value = std::move(result);
      closed = true;
      woken.swap(waiters);
    }
    // Notified after the lock is released, because each woken waiter takes that lock to read the
    // value.
    for (auto& signal : woken) signal->notify_one();
  }
};

struct LinkLookups::State {
  struct Entry {
    Clock::time_point expiry;
    model::UnfurlResult result;
  };
  std::mutex cache_lock;
  std::unordered_map<std::string, Entry> cache;
  mutable std::mutex flight_lock;
  std::unordered_map<std::string, std::shared_ptr<AnswerCell>> in_flight;

  void store(const std::string& url, model::UnfurlResult result) {
    auto now = clock::steady_now();
    auto life = result.error ? std::chrono::seconds(60) : std::chrono::seconds(600);
    std::lock_guard guard(cache_lock);
    // Expired entries go on insert, so links asked once do not pile up for the life of
    // the server.
    std::erase_if(cache, [&](const auto& entry) { return entry.second.expiry <= now; });
    cache[url] = Entry{now + life, std::move(result)};
  }

  // Compares the cell as well as the url, so a lookup that ends late cannot remove a newer one
  // registered for the same link.
  void leave(const std::string& url, const std::shared_ptr<AnswerCell>& cell) {
    std::lock_guard guard(flight_lock);
    auto it = in_flight.find(url);
    if (it != in_flight.end() && it->second == cell) in_flight.erase(it);
  }
};

namespace {

// Ends a lookup however its task ends: a lookup torn down before its answer caches
// an error and leaves the running ones, so later calls start afresh after a minute.
struct LookupEnd {
  std::shared_ptr<LinkLookups::State> state;
  std::string url;
  std::shared_ptr<AnswerCell> cell;
  bool done = false;

  void complete(model::UnfurlResult result) {
    // The cache gets a copy because the cell is given the same result last. done is set only after
    // all three steps, so an exception among them makes the destructor run them again with an
    // error.
    state->store(url, result);
    state->leave(url, cell);
    cell->finish(std::move(result));
    done = true;
  }
  ~LookupEnd() {
    if (done) return;
    model::UnfurlResult failed;
    failed.error = "the lookup of " + url + " ended without an answer";
    // An exception leaving a destructor would end the process, so a failure here is swallowed.
    try {
      complete(std::move(failed));
    } catch (...) {
    }
  }
};

async::Task<void> lookup_task(std::shared_ptr<LinkLookups::State> state, std::string url,
                              zenip::links::LinkKind kind, zenip::links::UnfurlContext context,
                              std::shared_ptr<AnswerCell> cell, async::Runtime* runtime) {
  // Built before the co_await, so destroying the suspended frame still runs its destructor.
  // Exceptions other than Error, which the catch below lets through, are covered the same way.
  LookupEnd end{state, url, cell};
  // The work owns what it uses: it may outlive this frame when the runtime stops.
  auto result = std::make_shared<model::UnfurlResult>();
  try {
    // Named, not built inside the co_await: GCC 12 destroys such a temporary twice.
    std::function<void()> work = [result, kind = std::move(kind), context = std::move(context)] {
      auto got = zenip::links::unfurl_links(kind, context);
      if (got) {
        *result = std::move(*got);
      } else {
        result->error = got.error();
      }
    };
    co_await runtime->run_outside(std::move(work));
  } catch (const Error& error) {
    *result = {};
    result->error = error.message();
  }
  end.complete(std::move(*result));
}

}  // namespace

LinkLookups::LinkLookups() : state_(std::make_shared<State>()) { context.network = &zenip::links::preview_network(); }
LinkLookups::~LinkLookups() = default;

std::optional<model::UnfurlResult> LinkLookups::cached(const std::string& url) {
  std::lock_guard guard(state_->cache_lock);
  auto it = state_->cache.find(url);
  // An entry is stale from the very moment of its expiry: an error stored at second 100 is served
  // until just before second 160. A stale entry stays in the map until the next store sweeps it
  // out.
  if (it == state_->cache.end() || clock::steady_now() >= it->second.expiry) return std::nullopt;
  return it->second.result;
}

void LinkLookups::forget(const std::string& url) {
  std::lock_guard guard(state_->cache_lock);
  state_->cache.erase(url);
}

void LinkLookups::forget_all() {
  std::lock_guard guard(state_->cache_lock);
  state_->cache.clear();
}

std::size_t LinkLookups::running() const {
  std::lock_guard guard(state_->flight_lock);
  return state_->in_flight.size();
}

std::shared_ptr<AnswerCell> LinkLookups::join_or_start(const std::string& url, const zenip::links::LinkKind& kind,
                                                       async::Runtime& runtime) {
  std::shared_ptr<AnswerCell> cell;
  {
    std::lock_guard guard(state_->flight_lock);
    auto it = state_->in_flight.find(url);
    if (it != state_->in_flight.end()) return it->second;
    cell = std::make_shared<AnswerCell>();
    // Search and insert happen under one lock, so two callers arriving together cannot both start
    // a lookup for the link.
    state_->in_flight.emplace(url, cell);
  }
  // Spawned outside the lock, which the task itself takes when it leaves the running lookups. The
  // task gets its own copy of the context.
  runtime.spawn(lookup_task(state_, url, kind, context, cell, &runtime), "link lookup");
  return cell;
}

async::Task<std::optional<model::UnfurlResult>> LinkLookups::wait(std::shared_ptr<AnswerCell> cell,
                                                                  std::chrono::milliseconds limit) {
  using namespace boost::asio::experimental::awaitable_operators;
  auto signal = std::make_shared<async::WakeSignal>();
  {
    std::lock_guard guard(cell->lock);
    // The closed check and the registration share one lock. Otherwise finish could run between
    // them and this caller would sleep out its whole limit beside a ready answer.
    if (cell->closed) co_return cell->value;
    // A limit of zero only looks: it returns at once and registers no waiter.
    if (limit.count() == 0) co_return std::nullopt;
    cell->waiters.push_back(signal);
  }
  co_await (signal->wait() || async::sleep_for(limit));
  std::lock_guard guard(cell->lock);
  // After a timeout this takes the signal out, so callers that gave up do not pile up on a slow
  // lookup. After finish the list is already empty. The value is read again either way, so an
  // answer arriving just at the limit is still returned.
  std::erase(cell->waiters, signal);
  co_return cell->value;
}

LinkLookups& link_lookups(ServerState& state) { return state.features().link_lookups; }

void forget_on_integration_change(IntegrationChanges& changes, LinkLookups& lookups) {
  // The listener keeps a reference, so the lookups must live as long as changes can still be
  // announced.
  changes.listen([&lookups] { lookups.forget_all(); });
}

std::chrono::milliseconds lookup_answer_wait() {
  constexpr std::chrono::milliseconds fallback{10'000};
  const auto ms = env_number("ZENIP_LOOKUP_ANSWER_MS");
  // Zero is accepted and makes callers return without waiting; a negative or missing number gives
  // the fallback.
  return ms && *ms >= 0 ? std::chrono::milliseconds(*ms) : fallback;
}

}  // namespace zenip::server::links
