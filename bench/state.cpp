// The commit step under load: commits of one small change (one `page_edited` event)
// per iteration from 1, 4 and 16 threads, with no subscriber (the commit alone), one
// stalled subscriber, 100 subscribers draining the channel on the I/O threads, and 99
// draining beside one that never reads (it lags instead), so what a stalled subscriber
// costs the senders shows beside its reference in one run. The store saver runs with
// a period of an hour, so commits only mark the store dirty, as in a running server.
// Each case runs with the journal on (its writer appending every commit in groups, one
// fdatasync per group, as a running server does) and off (`no_journal`), in one run.
//
// BM_LockHold measures how long the state lock is held per commit (the change and the
// numbering and logging done under the lock, and with the journal the commit's marks),
// as p50 and p99 in nanoseconds. BM_fdatasync is one append and fdatasync on this disk.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <boost/asio/awaitable.hpp>
#include <boost/asio/co_spawn.hpp>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include <fcntl.h>

#include "core/fs.hpp"
#include "model/events/event.hpp"
#include "server/async/runtime.hpp"
#include "server/state/commit.hpp"
#include "server/state/saver.hpp"
#include "server/state/server_state.hpp"
#include "server/async/broadcast.hpp"

namespace {

using namespace zenip;
using namespace zenip::server;

std::filesystem::path bench_home() {
  auto home = std::filesystem::temp_directory_path() / ("zenip-bench-state-" + std::to_string(::getpid()));
  std::filesystem::create_directories(home);
  return home;
}

std::atomic<std::uint64_t> drained{0};

boost::asio::awaitable<void> drain(async::Broadcast<model::Event>::Receiver receiver) {
  for (;;) {
    auto got = co_await async::receiver_wait(receiver.core());
    if (got.value) drained.fetch_add(1, std::memory_order_relaxed);
  }
}

struct Setup {
  Setup(int draining, bool stalled, bool journal) : runtime(2, 1) {
    ::setenv("ZENIP_SAVE_EVERY_MS", "3600000", 1);
    std::filesystem::remove_all(bench_home());
    state = new_server_state(bench_home() / "state.json");
    if (journal) {
      start_store_saver(state, runtime);
    } else {
      state->saver_running = true;  // commits only mark the store dirty
    }
    if (stalled) stalled_receiver.emplace(state->events->subscribe());
    for (int i = 0; i < draining; ++i) runtime.spawn(drain(state->events->subscribe()), "a subscriber");
  }
  async::Runtime runtime;
  std::shared_ptr<ServerState> state;
  std::optional<async::Broadcast<model::Event>::Receiver> stalled_receiver;
};

std::unique_ptr<Setup> setup;

void commit_one(ServerState& state) {
  commit_state_events(state, [](Store&, ChangeList& changes) {
    changes.push("s1", "d1", model::PageEdited{"plan/intro", "/work/book/plan/intro.md"});
  });
}

void BM_Commit(benchmark::State& bench, int draining, bool stalled, bool journal) {
  if (bench.thread_index() == 0) setup = std::make_unique<Setup>(draining, stalled, journal);
  for (auto _ : bench) commit_one(*setup->state);
  bench.SetItemsProcessed(bench.iterations());
  if (bench.thread_index() == 0) {
    bench.counters["cursor"] = static_cast<double>(setup->state->lock_store()->cursor);
    setup.reset();
  }
}

void BM_LockHold(benchmark::State& bench, bool journal) {
  std::filesystem::remove_all(bench_home());
  auto state = new_server_state(bench_home() / "state.json");
  state->journal_marks.tracking = journal;
  std::vector<std::int64_t> held;
  held.reserve(1 << 20);
  for (auto _ : bench) {
    auto start = std::chrono::steady_clock::now();
    {
      // The same work commit_state_events does under the state lock.
      auto store = state->lock_store();
      ChangeList changes;
      changes.push("s1", "d1", model::PageEdited{"plan/intro", "/work/book/plan/intro.md"});
      auto numbered = number_and_log(*store, changes);
      if (journal) benchmark::DoNotOptimize(mark_commit(*state, changes, numbered));
      benchmark::DoNotOptimize(numbered);
    }
    held.push_back((std::chrono::steady_clock::now() - start).count());
  }
  std::sort(held.begin(), held.end());
  bench.counters["p50_ns"] = static_cast<double>(held[held.size() / 2]);
  bench.counters["p99_ns"] = static_cast<double>(held[held.size() * 99 / 100]);
  bench.SetItemsProcessed(bench.iterations());
}

void BM_fdatasync(benchmark::State& bench) {
  std::filesystem::create_directories(bench_home());
  const auto path = bench_home() / "appended";
  zenip::fs::OwnedFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600));
  const std::string line(200, 'x');
  for (auto _ : bench) {
    if (zenip::fs::write_all(fd.get(), line) != 0 || zenip::fs::sync_data(fd.get()) != 0) {
      bench.SkipWithError("the append failed");
      break;
    }
  }
  std::filesystem::remove(path);
}

BENCHMARK_CAPTURE(BM_Commit, no_subscriber, 0, false, true)->Threads(1)->Threads(4)->Threads(16)->UseRealTime();
BENCHMARK_CAPTURE(BM_Commit, no_subscriber_no_journal, 0, false, false)->Threads(1)->Threads(4)->Threads(16)->UseRealTime();
BENCHMARK_CAPTURE(BM_Commit, one_stalled, 0, true, true)->Threads(1)->Threads(4)->Threads(16)->UseRealTime();
BENCHMARK_CAPTURE(BM_Commit, hundred, 100, false, true)->Threads(1)->Threads(4)->Threads(16)->UseRealTime();
BENCHMARK_CAPTURE(BM_Commit, hundred_one_stalled, 99, true, true)->Threads(1)->Threads(4)->Threads(16)->UseRealTime();
BENCHMARK_CAPTURE(BM_LockHold, journal, true)->Iterations(200000);
BENCHMARK_CAPTURE(BM_LockHold, no_journal, false)->Iterations(200000);
BENCHMARK(BM_fdatasync)->UseRealTime();

}  // namespace
