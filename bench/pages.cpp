// Page steps on the server state, in process, with the 1,000-page benchmark book
// (tools/gen-book.py, or ZENIP_BENCH_BOOK, copied into a temporary folder):
//
//   BM_page_facts              `page.facts` of one page: every other page read for links
//   BM_reference_read_pages    the reference: every page file read once
//   BM_create_and_undo         `page.create` and `page.create_undo` in the book's
//                              1,000-page folder (the Trash in a temporary HOME); p50_ms
//   BM_create_and_undo_followed
//                              the same, the book cache following a file watcher
//   BM_create_page_file        the reference: the new file alone (create_page_file), and
//                              its removal
//
// Goals: facts at most 1.5 times the reference; create and undo p50 under 5 ms.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "book/page_source.hpp"
#include "core/fs.hpp"
#include "server/pages/pages.hpp"
#include "server/documents/documents.hpp"
#include "server/state/server_state.hpp"
#include "support/bench_book.hpp"
#include "support/followed_books.hpp"
#include "support/open_book.hpp"

namespace {

namespace stdfs = std::filesystem;
using namespace zenip;

const bench::BenchFolder& bench_folder() {
  static const bench::BenchFolder folder{"pages"};
  static const bool home_set = [] {
    // The Trash of the create-and-undo steps lies in this run's home.
    ::setenv("HOME", (folder.root / "home").c_str(), 1);
    ::unsetenv("XDG_DATA_HOME");
    return true;
  }();
  (void)home_set;
  return folder;
}

bench::OpenBook& open_book() {
  static bench::OpenBook open = bench::open_bench_book(bench_folder(), "bench");
  return open;
}

void BM_page_facts(benchmark::State& run) {
  auto& open = open_book();
  for (auto _ : run) benchmark::DoNotOptimize(server::pages::handle_page_facts(*open.state, {open.document, "page-0500"}));
}

void BM_reference_read_pages(benchmark::State& run) {
  std::vector<stdfs::path> files;
  for (const auto& entry : stdfs::directory_iterator(bench_folder().book)) files.push_back(entry.path());
  std::size_t bytes = 0;
  for (auto _ : run) {
    for (const auto& file : files) {
      auto text = zenip::fs::read_file(file);
      bytes += text.size();
      benchmark::DoNotOptimize(text);
    }
  }
  run.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}

void report_p50(benchmark::State& run, std::vector<double>& millis) {
  if (millis.empty()) return;
  std::sort(millis.begin(), millis.end());
  run.counters["p50_ms"] = millis[millis.size() / 2];
  run.counters["p95_ms"] = millis[millis.size() * 95 / 100];
}

// A page made at the top of the book and taken back again, per iteration.
void time_create_and_undo(benchmark::State& run, bench::OpenBook& open) {
  std::vector<double> millis;
  for (auto _ : run) {
    const auto start = std::chrono::steady_clock::now();
    auto made = server::pages::handle_page_create(*open.state, {open.document, std::nullopt, std::nullopt});
    server::pages::handle_page_create_undo(*open.state, {open.document, made.page});
    millis.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  report_p50(run, millis);
}

void BM_create_and_undo(benchmark::State& run) { time_create_and_undo(run, open_book()); }

// The same with the book cache following a file watcher over the book, as the server's
// does: each step's load takes the book from the watcher's word instead of stamps.
void BM_create_and_undo_followed(benchmark::State& run) {
  static bench::OpenBook open = bench::open_bench_book(bench_folder(), "followed");
  bench::FollowedBooks followed(open.state->books, bench_folder().book);
  time_create_and_undo(run, open);
}

void BM_create_page_file(benchmark::State& run) {
  std::vector<double> millis;
  for (auto _ : run) {
    const auto start = std::chrono::steady_clock::now();
    auto file = book::create_page_file(bench_folder().book, "untitled", "# Untitled\n");
    stdfs::remove(file);
    millis.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  report_p50(run, millis);
}

BENCHMARK(BM_page_facts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_reference_read_pages)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_create_and_undo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_create_and_undo_followed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_create_page_file)->Unit(benchmark::kMillisecond);

}  // namespace
