// Dictation's costly steps, each beside its reference in the same run:
// - `BM_word_changes_3000`: the word comparison of learning on two texts of 3,000 words
//   (the largest it compares); its table's memory is reported as `table_bytes`. Goal:
//   under 100 ms.
// - `BM_scan_page_words` over the 1,000-page benchmark book (`tools/gen-book.py`)
//   beside `BM_read_pages`, reading the same page files. Goal: within 2 times the reading.
// - `BM_cleanup_prompt` with 5,000 dictionary terms and 1,000 rules. Goal: under 5 ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "dictation/cleanup_prompt.hpp"
#include "dictation/learning.hpp"
#include "dictation/word_scanner.hpp"
#include "support/bench_book.hpp"

namespace {

namespace stdfs = std::filesystem;
using namespace zenip::dictation;

std::string numbered_words(std::size_t count, std::size_t change_every) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) text += ' ';
    text += (change_every != 0 && i % change_every == 0) ? "Changed" + std::to_string(i) : "word" + std::to_string(i % 97);
  }
  return text;
}

void BM_word_changes_3000(benchmark::State& state) {
  const std::string cleaned = numbered_words(3000, 0);
  const std::string sent = numbered_words(3000, 50);
  const std::vector<std::string> dictated = {cleaned};
  std::size_t blocks = 0;
  for (auto _ : state) {
    auto changes = word_changes(cleaned, sent, dictated);
    blocks = changes.size();
    benchmark::DoNotOptimize(changes);
  }
  state.counters["blocks"] = static_cast<double>(blocks);
  state.counters["table_bytes"] = static_cast<double>(3001 * 3001 * sizeof(std::uint16_t));
}
BENCHMARK(BM_word_changes_3000)->Unit(benchmark::kMillisecond);

const std::vector<stdfs::path>& page_files() {
  static zenip::bench::BenchFolder folder("dictation");
  static const std::vector<stdfs::path> files = [] {
    std::vector<stdfs::path> out;
    for (const auto& entry : stdfs::recursive_directory_iterator(folder.book)) {
      if (entry.path().extension() == ".md") out.push_back(entry.path());
    }
    std::sort(out.begin(), out.end());
    return out;
  }();
  return files;
}

std::string read_whole(const stdfs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

void BM_read_pages(benchmark::State& state) {
  const auto& files = page_files();
  std::size_t bytes = 0;
  for (auto _ : state) {
    for (const auto& file : files) {
      auto text = read_whole(file);
      bytes += text.size();
      benchmark::DoNotOptimize(text);
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
  state.counters["pages"] = static_cast<double>(files.size());
}
BENCHMARK(BM_read_pages)->Unit(benchmark::kMillisecond);

// The pages are read once beforehand: this is the scanner alone.
void BM_scan_page_words(benchmark::State& state) {
  std::vector<std::string> texts;
  for (const auto& file : page_files()) texts.push_back(read_whole(file));
  std::size_t bytes = 0;
  std::size_t candidates = 0;
  for (auto _ : state) {
    candidates = 0;
    for (const auto& text : texts) {
      bytes += text.size();
      auto found = scan_page_words(text);
      candidates += found.size();
      benchmark::DoNotOptimize(found);
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
  state.counters["candidates"] = static_cast<double>(candidates);
}
BENCHMARK(BM_scan_page_words)->Unit(benchmark::kMillisecond);

void BM_cleanup_prompt(benchmark::State& state) {
  CleanupPromptParts parts;
  for (int i = 0; i < 5000; ++i) parts.vocabulary.push_back("Term" + std::to_string(i));
  for (int i = 0; i < 1000; ++i) {
    parts.rules.push_back({"heard" + std::to_string(i), "Correct" + std::to_string(i), i % 4 == 3 ? Kind::never : Kind::exact});
  }
  parts.jira_site = "acme.atlassian.net";
  parts.context = {"what came before", "the reply so far"};
  for (auto _ : state) {
    auto prompt = cleanup_prompt(english_cleanup_texts(), parts);
    benchmark::DoNotOptimize(prompt);
  }
}
BENCHMARK(BM_cleanup_prompt)->Unit(benchmark::kMicrosecond);

}  // namespace
