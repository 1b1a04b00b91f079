// Three-way merge of a 2 MiB, 40,000-line text: two small edits at the two ends
// (the common prefix and suffix do nearly all the work), 1,000 scattered line
// changes on each side (the middle is beyond the alignment limit and is merged
// line by line), and the alignment of a middle right at the limit (the full table).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "merge/merge.hpp"

namespace {

constexpr std::size_t line_count = 40'000;
constexpr std::size_t line_length = 52;  // with its line feed: 40,000 lines make about 2 MiB

std::vector<std::string> make_lines(std::size_t count) {
  std::vector<std::string> lines;
  lines.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    std::string line = "line " + std::to_string(i) + " of the text that both sides edit ";
    line.resize(line_length - 1, static_cast<char>('a' + i % 26));
    lines.push_back(line + "\n");
  }
  return lines;
}

std::string join(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& line : lines) out += line;
  return out;
}

// `lines` with every line at first, first + step, ... (count of them) replaced.
std::string edited(std::vector<std::string> lines, std::size_t first, std::size_t step, std::size_t count,
                   const std::string& tag) {
  for (std::size_t k = 0; k < count; ++k) lines[first + k * step] = tag + " edit " + std::to_string(k) + "\n";
  return join(lines);
}

void run_merge(benchmark::State& state, const std::string& base, const std::string& ours, const std::string& theirs) {
  if (!zenip::merge::merge_texts(base, ours, theirs, false).conflicts.empty()) {
    state.SkipWithError("expected a clean merge");
    return;
  }
  for (auto _ : state) {
    auto result = zenip::merge::merge_texts(base, ours, theirs, false);
    benchmark::DoNotOptimize(result);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * base.size()));
}

void BM_MergeEditsAtEachEnd(benchmark::State& state) {
  const auto lines = make_lines(line_count);
  const std::string base = join(lines);
  const std::string ours = edited(lines, 10, 1, 1, "ours");
  const std::string theirs = edited(lines, line_count - 10, 1, 1, "theirs");
  run_merge(state, base, ours, theirs);
}

void BM_MergeScatteredEdits(benchmark::State& state) {
  const auto lines = make_lines(line_count);
  const std::string base = join(lines);
  const std::string ours = edited(lines, 3, line_count / 1000, 1000, "ours");
  const std::string theirs = edited(lines, 23, line_count / 1000, 1000, "theirs");
  run_merge(state, base, ours, theirs);
}

// 2,000 x 2,000 middle lines, every other one changed: the largest table built.
void BM_MatchLinesAtTheLimit(benchmark::State& state) {
  const auto lines = make_lines(2000);
  const std::string a_text = join(lines);
  const std::string b_text = edited(lines, 0, 2, 1000, "b");
  const auto a = zenip::merge::split_lines(a_text);
  const auto b = zenip::merge::split_lines(b_text);
  for (auto _ : state) {
    auto alignment = zenip::merge::match_lines(a, b);
    benchmark::DoNotOptimize(alignment);
  }
}

}  // namespace

BENCHMARK(BM_MergeEditsAtEachEnd)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MergeScatteredEdits)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MatchLinesAtTheLimit)->Unit(benchmark::kMillisecond);
