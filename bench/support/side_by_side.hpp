#pragma once
// Timing a case beside its reference in one benchmark: each iteration runs every pass once,
// one right after another, with the order rotated from one iteration to the next. This
// host's speed changes in spells of seconds (the same pass taking 75 ms, then 140 ms), and
// such a spell can cover most repetitions of one separate benchmark and few of another's
// even when they are interleaved; passes taken back to back share their spell, so the
// median of their ratios holds still while the times themselves do not.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace zenip::bench {

struct Pass {
  std::string name;
  std::function<void()> run;
};

inline double median_of(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  std::size_t mid = values.size() / 2;
  return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

// Reports each pass's median time as `<name>_ms` and, for every pass but the last (the
// reference), the median of its time over the reference's in the same iteration as
// `<name>_ratio`.
inline void time_side_by_side(benchmark::State& state, const std::vector<Pass>& passes) {
  const std::size_t n = passes.size();
  std::vector<std::vector<double>> times(n), ratios(n);
  std::size_t first = 0;
  for (auto _ : state) {
    std::vector<double> taken(n);
    for (std::size_t k = 0; k < n; ++k) {
      const std::size_t i = (first + k) % n;
      const auto start = std::chrono::steady_clock::now();
      passes[i].run();
      taken[i] = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    first = (first + 1) % n;
    for (std::size_t i = 0; i < n; ++i) {
      times[i].push_back(taken[i]);
      ratios[i].push_back(taken[i] / taken[n - 1]);
    }
  }
  for (std::size_t i = 0; i < n; ++i) {
    state.counters[passes[i].name + "_ms"] = median_of(times[i]);
    if (i + 1 < n) state.counters[passes[i].name + "_ratio"] = median_of(ratios[i]);
  }
}

}  // namespace zenip::bench
