#pragma once
// Times `apply_path_moves` of the moves `there` under the state lock, moving them
// `back` after each round, and reports the p50 and p99 in milliseconds; the store
// filled with 10,000 threads first, so the lock is held as long as a large store makes it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "server/documents/filing.hpp"
#include "server/state/server_state.hpp"

namespace zenip::bench {

// 10,000 threads of document d1, each on one of 1,000 pages `<prefix>page-<n>`.
inline void add_10k_threads(server::ServerState& state, const std::string& prefix) {
  auto store = state.lock_store();
  for (int n = 0; n < 10000; ++n) {
    model::Comment thread;
    thread.id = "c" + std::to_string(n);
    thread.document_id = "d1";
    thread.context.emplace_back(model::ContextPage{prefix + "page-" + std::to_string(n % 1000)});
    store->comments.push_back(std::move(thread));
  }
}

inline void time_path_moves(benchmark::State& run, server::ServerState& state,
                            const std::map<std::string, std::string>& there,
                            const std::map<std::string, std::string>& back) {
  std::vector<double> millis;
  for (auto _ : run) {
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(server::apply_path_moves(state, "d1", there));
    millis.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    server::apply_path_moves(state, "d1", back);
  }
  std::sort(millis.begin(), millis.end());
  if (!millis.empty()) {
    run.counters["p50_ms"] = millis[millis.size() / 2];
    run.counters["p99_ms"] = millis[millis.size() * 99 / 100];
  }
}

}  // namespace zenip::bench
