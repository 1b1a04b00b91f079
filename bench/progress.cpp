// Progress runs on the server state, in process: `BM_update_lock_hold` times one
// `progress.update` carrying 200 lines and 100 failures end to end (its commit with the
// lock held, then the broadcast: an upper bound of the lock's hold), p50 and p99 in
// microseconds; goal: p99 under 100 µs. `BM_log_tail` reads the tail window of a
// 1 GiB run log (`progress.log` without a cursor: one streaming count, then the last
// lines read backwards) beside `BM_wc_l`, `wc -l` on the same file in the same run;
// `peak_rss_mib` is this process's peak memory. Goals: the tail at most 1.5 times
// `wc -l`, memory under 16 MiB. The log is made once in a temporary folder (or read
// from ZENIP_BENCH_LOG) and removed at the end.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "core/process.hpp"
#include "model/progress/progress_params.hpp"
#include "server/progress_feature/progress_runs.hpp"
#include "server/state/clock.hpp"
#include "server/state/commit.hpp"
#include "server/state/server_state.hpp"
#include "server/state/store.hpp"

namespace {

using namespace zenip;
namespace stdfs = std::filesystem;

// The temporary folder, removed when the program ends.
char scratch_text[] = "/tmp/zenip-bench-progress-XXXXXX";

stdfs::path scratch() {
  static const bool made = [] {
    ::mkdtemp(scratch_text);
    std::atexit([] {
      std::error_code ignored;
      stdfs::remove_all(scratch_text, ignored);
    });
    return true;
  }();
  (void)made;
  return stdfs::path(scratch_text);
}

std::shared_ptr<server::ServerState> state_with_run() {
  ::setenv("ZENIP_HOME", scratch().c_str(), 1);
  auto state = server::new_server_state(scratch() / "state.json");
  server::commit_state_events(*state, [&](server::Store& store, server::ChangeList&) {
    model::Session session;
    session.id = "s1";
    session.name = "bench";
    store.sessions.push_back(session);
  });
  model::Who who;
  who.session = "s1";
  model::Start start;
  start.id = "e2e";
  server::handle_progress_start(*state, who, start);
  return state;
}

model::UpdateParams big_update(std::uint32_t round) {
  model::UpdateParams params;
  params.session = "s1";
  auto& update = params.update;
  update.id = "e2e";
  update.total = 5000;
  update.passed = round;
  update.failed = 100;
  update.current = "case " + std::to_string(round);
  update.printed = true;
  for (int i = 0; i < 100; ++i) {
    model::ProgressFailure failure;
    failure.name = "case " + std::to_string(i) + " divides";
    failure.file = "math.test.js:" + std::to_string(i);
    failure.excerpt = "error: 'expected 1'\nlocation: 'file:///work/math.test.js'";
    failure.line = static_cast<std::uint32_t>(i * 7);
    update.failures.push_back(std::move(failure));
  }
  for (std::uint32_t i = 0; i < 200; ++i) {
    update.lines.push_back({round * 200 + i + 1, "not ok " + std::to_string(i) + " - case divides", "fail"});
  }
  return params;
}

void BM_update_lock_hold(benchmark::State& bench) {
  auto state = state_with_run();
  std::vector<double> held;
  std::uint32_t round = 0;
  for (auto _ : bench) {
    bench.PauseTiming();
    model::UpdateParams params = big_update(++round);
    bench.ResumeTiming();
    auto before = std::chrono::steady_clock::now();
    server::handle_progress_update(*state, params);
    held.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - before).count());
  }
  std::sort(held.begin(), held.end());
  bench.counters["p50_us"] = held[held.size() / 2];
  bench.counters["p99_us"] = held[held.size() * 99 / 100];
}
BENCHMARK(BM_update_lock_hold)->Iterations(2000);

const stdfs::path& big_log() {
  static stdfs::path path = [] {
    if (const char* given = std::getenv("ZENIP_BENCH_LOG")) return stdfs::path(given);
    stdfs::path file = scratch() / "big.log";
    std::ofstream out(file, std::ios::binary);
    std::string block;
    for (int i = 0; i < 20000; ++i) block += "ok " + std::to_string(i) + " - case adds numbers in a row\n";
    const std::uint64_t target = 1ull << 30;
    for (std::uint64_t written = 0; written < target; written += block.size()) out << block;
    return file;
  }();
  return path;
}

double peak_rss_mib() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_log_tail(benchmark::State& bench) {
  const stdfs::path& log = big_log();
  for (auto _ : bench) {
    auto page = server::read_log_window(log, {}, 500);
    benchmark::DoNotOptimize(page);
  }
  bench.counters["peak_rss_mib"] = peak_rss_mib();
  bench.SetBytesProcessed(static_cast<std::int64_t>(bench.iterations() * stdfs::file_size(log)));
}
BENCHMARK(BM_log_tail)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_wc_l(benchmark::State& bench) {
  const stdfs::path& log = big_log();
  for (auto _ : bench) {
    process::Command wc;
    wc.argv = {"wc", "-l", log.string()};
    benchmark::DoNotOptimize(process::run(wc));
  }
  bench.SetBytesProcessed(static_cast<std::int64_t>(bench.iterations() * stdfs::file_size(log)));
}
BENCHMARK(BM_wc_l)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
