// Writing and reading 100,000 progress-run records through the record framework.
#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include "core/json.hpp"
#include "core/record.hpp"
#include "model/progress/progress.hpp"

namespace {

using zenip::model::ProgressRun;
// Sets both how many runs are built and how many items each pass reports, so the per-item rates
// stay right when it changes.
constexpr int record_count = 100'000;

// Every field comes from the loop index or a constant, so each process measures the same data:
// three steps, one failure and four lines per run.
std::vector<ProgressRun> make_runs() {
  std::vector<ProgressRun> runs;
  runs.reserve(record_count);
  for (int i = 0; i < record_count; ++i) {
    ProgressRun run;
    run.id = fmt::format("run{}", i);
    run.title = "the end-to-end suite";
    run.agent = "list-marks";
    // Run 0, run 500 and run 1000 all get "c0": 500 distinct threads with 200 runs each.
    run.thread = fmt::format("c{}", i % 500);
    run.state = zenip::model::RunState::running;
    // The largest sum here and on the next line is 1,740,100,059, which still fits a 32-bit int.
    run.started_at = {1'740'000'000 + i, 0};
    run.updated_at = {1'740'000'060 + i, 250'000'000};
    run.printed_at = run.updated_at;
    for (int s = 0; s < 3; ++s) {
      zenip::model::ProgressStep step;
      step.title = fmt::format("step {}", s);
      step.state = s == 0 ? zenip::model::RunState::passed : zenip::model::RunState::waiting;
      step.command = "npm test -- --reporter tap";
      step.format = "node";
      step.total = 120;
      step.passed = 40;
      run.steps.push_back(std::move(step));
    }
    run.failures.push_back({"parser reads numbers", "test/parse.js", 0, "expected 1\ngot 2", 77});
    for (std::uint32_t n = 1; n <= 4; ++n) run.lines.push_back({n, fmt::format("ok {} - case", n), "pass"});
    run.log = "/tmp/zenip/runs/e2e.log";
    run.pid = 4242;
    runs.push_back(std::move(run));
  }
  return runs;
}

// Built on the first call and then shared read-only by the cases. Each case calls this before its
// timed loop, so the building is not measured, and repeated calls of a case reuse the same runs.
const std::vector<ProgressRun>& runs() {
  static const std::vector<ProgressRun> all = make_runs();
  return all;
}

template <bool Pretty>
void write_text(benchmark::State& state) {
  const auto& all = runs();
  std::string out;
  auto write_all = [&] {
    // Emptying the string keeps its storage for the next pass, and leaves `out` holding exactly
    // one pass, which the byte rate below relies on.
    out.clear();
    for (const auto& run : all) {
      if constexpr (Pretty) {
        zenip::record::write_pretty(out, run);
      } else {
        zenip::record::write_compact(out, run);
      }
      out += '\n';
    }
  };
  write_all();  // the buffer grows once, outside the measurement
  for (auto _ : state) {
    write_all();
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * record_count);
  // `out` includes one newline per run, which compact_bytes() does not count. The cast turns the
  // unsigned product back into the signed type the call takes.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * out.size()));
}
BENCHMARK(write_text<false>)->Name("write_compact")->Unit(benchmark::kMillisecond);
BENCHMARK(write_text<true>)->Name("write_indented")->Unit(benchmark::kMillisecond);

// Bytes of the compact text of every run: what the in-memory cases are measured against.
std::int64_t compact_bytes() {
  // Computed once, on the first call; each run's text is dropped as soon as its size is added.
  static const std::int64_t bytes = [] {
    std::int64_t total = 0;
    for (const auto& run : runs()) total += static_cast<std::int64_t>(zenip::record::to_compact(run).size());
    return total;
  }();
  return bytes;
}

void write_value(benchmark::State& state) {
  const auto& all = runs();
  // The result is ignored: this computes the total before timing starts, so the call after the
  // loop only reads it.
  compact_bytes();
  for (auto _ : state) {
    // Each result is a temporary, so destroying it is part of the measured time.
    for (const auto& run : all) benchmark::DoNotOptimize(zenip::record::to_value(run));
  }
  state.SetItemsProcessed(state.iterations() * record_count);
  state.SetBytesProcessed(state.iterations() * compact_bytes());
}
BENCHMARK(write_value)->Unit(benchmark::kMillisecond);

// Each record read from its own text, as the store's and the socket's readers do.
template <bool Pretty>
void read_text(benchmark::State& state) {
  std::vector<std::string> texts;
  std::size_t bytes = 0;
  for (const auto& run : runs()) {
    texts.push_back(Pretty ? zenip::record::to_pretty(run) : zenip::record::to_compact(run));
    // Each form is rated by its own length; for the compact one this sum equals compact_bytes().
    bytes += texts.back().size();
  }
  for (auto _ : state) {
    for (const auto& text : texts) benchmark::DoNotOptimize(zenip::record::from_text<ProgressRun>(text));
  }
  state.SetItemsProcessed(state.iterations() * record_count);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(read_text<false>)->Name("read_compact")->Unit(benchmark::kMillisecond);
BENCHMARK(read_text<true>)->Name("read_indented")->Unit(benchmark::kMillisecond);

// The values are built before timing, so no text is parsed in the loop. The byte rate still uses
// the compact text's size, which makes it comparable with write_value and read_compact.
void read_value(benchmark::State& state) {
  std::vector<zenip::json::value> values;
  for (const auto& run : runs()) values.push_back(zenip::record::to_value(run));
  for (auto _ : state) {
    for (const auto& v : values) benchmark::DoNotOptimize(zenip::record::from_value<ProgressRun>(v));
  }
  state.SetItemsProcessed(state.iterations() * record_count);
  state.SetBytesProcessed(state.iterations() * compact_bytes());
}
BENCHMARK(read_value)->Unit(benchmark::kMillisecond);

// The whole list in one text: the list grows as records arrive (text gives no count).
void read_list_compact(benchmark::State& state) {
  const std::string document = zenip::record::to_compact(runs());
  for (auto _ : state) {
    // Declared inside the loop, so every pass starts with a new list, and freeing the 100,000 runs
    // is timed as well.
    auto read = zenip::record::from_text<std::vector<ProgressRun>>(document);
    benchmark::DoNotOptimize(read.data());
  }
  state.SetItemsProcessed(state.iterations() * record_count);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * document.size()));
}
BENCHMARK(read_list_compact)->Unit(benchmark::kMillisecond);

}  // namespace
