// Page moves on the server state, in process, with the 1,000-page benchmark book
// (tools/gen-book.py, or ZENIP_BENCH_BOOK, copied into a temporary folder;
// page-0001 gets two sub pages, page-0002 and page-0003, and a folder `target` is
// made beside them):
//
//   BM_move_with_sub_pages     move_pages_with_links of page-0001 and its two sub pages
//                              into `target` (the pages whose links lead to them read,
//                              the three files moved, the links rewritten); the way
//                              back runs untimed
//   BM_reference_read_pages    every page file read once
//   BM_reference_rewrite_linking_pages
//                              the reference: the pages whose texts name one of the
//                              three files read and each written back atomically
//   BM_lock_held_10k_threads   the part of a move done under the state lock with 10,000
//                              threads in the store: the threads following the moved
//                              keys (apply_path_moves); p50_ms and p99_ms
//
// Goals: the move at most 3 times the rewrite reference, and within 1.5 times between
// the 1,000- and the 10,000-page book; the lock held under 5 ms.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/fs.hpp"
#include "model/conversations/comment.hpp"
#include "server/documents/documents.hpp"
#include "server/documents/file_changes.hpp"
#include "server/documents/filing.hpp"
#include "server/pages/page_moves.hpp"
#include "server/state/saver.hpp"
#include "server/state/server_state.hpp"
#include "support/bench_book.hpp"
#include "support/open_book.hpp"
#include "support/path_moves_timing.hpp"

namespace {

namespace stdfs = std::filesystem;
using namespace zenip;

void make_sub_page(const stdfs::path& file) {
  std::string text = zenip::fs::read_file(file);
  text.insert(text.find('\n') + 1, "parent: page-0001.md\n");
  zenip::fs::write_file_atomic(file, text);
}

const bench::BenchFolder& bench_folder() {
  static const bench::BenchFolder folder{"moves", [](const stdfs::path& book) {
                                           make_sub_page(book / "page-0002.md");
                                           make_sub_page(book / "page-0003.md");
                                           stdfs::create_directories(book / "target");
                                           zenip::fs::write_file_atomic(book / "target" / "kept.md", "# Kept\n");
                                         }};
  return folder;
}

bench::OpenBook& open_book() {
  static bench::OpenBook open = bench::open_bench_book(bench_folder(), "bench");
  return open;
}

std::vector<server::pages::PageFileMove> moves_between(const stdfs::path& from, const stdfs::path& to) {
  std::vector<server::pages::PageFileMove> moves;
  for (const char* name : {"page-0001.md", "page-0002.md", "page-0003.md"}) moves.push_back({from / name, to / name});
  return moves;
}

void move_with_links(bench::OpenBook& open, const std::vector<server::pages::PageFileMove>& moves) {
  auto [document, book] = server::document_with_book(*open.state, open.document);
  server::pages::move_pages_with_links(*open.state, document, *book, moves, true);
}

void BM_move_with_sub_pages(benchmark::State& run) {
  auto& open = open_book();
  const auto& root = bench_folder().book;
  const auto there = moves_between(root, root / "target");
  const auto back = moves_between(root / "target", root);
  std::size_t links = 0;
  for (auto _ : run) {
    run.PauseTiming();
    auto [document, book] = server::document_with_book(*open.state, open.document);
    run.ResumeTiming();
    links = server::pages::move_pages_with_links(*open.state, document, *book, there, true).links;
    run.PauseTiming();
    move_with_links(open, back);
    run.ResumeTiming();
  }
  // Each page that links to a moved page is written anew (atomically, flushed to disk).
  run.counters["links"] = static_cast<double>(links);
}

void BM_reference_read_pages(benchmark::State& run) {
  std::vector<stdfs::path> files;
  for (const auto& entry : stdfs::directory_iterator(bench_folder().book)) {
    if (entry.is_regular_file()) files.push_back(entry.path());
  }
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

// The work a move must do at the least: each page whose text names a moved page's file
// read and written back in one atomic replace, as the move writes it (not flushed).
void BM_reference_rewrite_linking_pages(benchmark::State& run) {
  std::vector<stdfs::path> files;
  for (const auto& entry : stdfs::recursive_directory_iterator(bench_folder().book)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".md") continue;
    const auto text = zenip::fs::read_file(entry.path());
    for (const char* name : {"page-0001.md", "page-0002.md", "page-0003.md"}) {
      if (text.find(name) != std::string::npos) {
        files.push_back(entry.path());
        break;
      }
    }
  }
  for (auto _ : run) {
    for (const auto& file : files) server::write_atomically(file, zenip::fs::read_file(file));
  }
  run.counters["pages"] = static_cast<double>(files.size());
}

void BM_lock_held_10k_threads(benchmark::State& run) {
  auto state = server::new_server_state(bench_folder().root / "zenip" / "locks.json");
  bench::add_10k_threads(*state, "");
  const std::map<std::string, std::string> there = {
      {"page-1", "target/page-1"}, {"page-2", "target/page-2"}, {"page-3", "target/page-3"}};
  std::map<std::string, std::string> back;
  for (const auto& [from, to] : there) back[to] = from;
  bench::time_path_moves(run, *state, there, back);
}

BENCHMARK(BM_move_with_sub_pages)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_reference_read_pages)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_reference_rewrite_linking_pages)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_lock_held_10k_threads)->Unit(benchmark::kMillisecond);

}  // namespace
