// Our JSON reader and compact writer beside Boost.JSON's on the same ~10 MB document.
#include <benchmark/benchmark.h>

#include <boost/json.hpp>
#include <fmt/format.h>

#include "core/json.hpp"

namespace {

// A document shaped like the store file: many records with texts, counts, floats,
// timestamps, nested lists and the odd escaped character.
const std::string& document() {
  // Built once, on the first call, and shared by every case here. Callers fetch it before their
  // loops, so building it is not timed.
  static const std::string text = [] {
    boost::json::array records;
    std::size_t size = 0;
    // The size sums the records alone, without the commas and brackets of the outer array, so the
    // finished text ends slightly above 10,000,000 bytes.
    for (int i = 0; size < 10'000'000; ++i) {
      boost::json::object r;
      r["id"] = fmt::format("c{}", i);
      // Quotes and a tab force escapes, and é is a multi-byte character, so neither reader nor
      // writer can stay on a plain ASCII path.
      r["title"] = fmt::format("Review of chapter {} \"draft\"\twith notes é", i);
      r["count"] = i;
      r["offset"] = -i * 7;
      // Adding 0.1 gives fractions that binary floating point cannot hold exactly: record 1 is
      // 0.225.
      r["score"] = i * 0.125 + 0.1;
      r["done"] = i % 3 == 0;
      r["at"] = "2025-01-01T10:00:00.250Z";
      r["missing"] = nullptr;
      boost::json::array lines;
      for (int k = 0; k < 8; ++k) {
        lines.push_back(boost::json::object{{"n", k}, {"text", fmt::format("line {} of output", k)}});
      }
      r["lines"] = std::move(lines);
      std::string chunk;
      // Written only to measure the record, which must happen before it is moved into the array.
      zenip::json::write_compact(chunk, r);
      size += chunk.size();
      records.push_back(std::move(r));
    }
    return zenip::json::to_compact(records);
  }();
  return text;
}

void parse_ours(benchmark::State& state) {
  const std::string& text = document();
  for (auto _ : state) benchmark::DoNotOptimize(zenip::json::parse(text));
  // Total bytes over all iterations, from which the library reports bytes per second.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(parse_ours)->Unit(benchmark::kMillisecond);

void parse_boost(benchmark::State& state) {
  const std::string& text = document();
  for (auto _ : state) benchmark::DoNotOptimize(boost::json::parse(text));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(parse_boost)->Unit(benchmark::kMillisecond);

void parse_content_ours(benchmark::State& state) {
  const std::string& text = document();
  for (auto _ : state) benchmark::DoNotOptimize(zenip::json::parse_content(text));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(parse_content_ours)->Unit(benchmark::kMillisecond);

void write_compact_ours(benchmark::State& state) {
  // Both writer cases start from a value made by the same parser, outside the timing, so they
  // differ only in the writing.
  const boost::json::value v = zenip::json::parse(document());
  std::size_t bytes = 0;
  for (auto _ : state) {
    // A new string each round counts the cost of growing it, as serialize() also returns a new
    // string each time.
    std::string out;
    zenip::json::write_compact(out, v);
    // The value never changes, so the last round's size stands for every round.
    bytes = out.size();
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(write_compact_ours)->Unit(benchmark::kMillisecond);

void write_compact_boost(benchmark::State& state) {
  const boost::json::value v = zenip::json::parse(document());
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string out = boost::json::serialize(v);
    bytes = out.size();
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(write_compact_boost)->Unit(benchmark::kMillisecond);

}  // namespace
