// Folder moves on the server state, in process, with the 1,000-page benchmark book
// (tools/gen-book.py, or ZENIP_BENCH_BOOK, copied into a temporary folder;
// its first 100 pages are put into a folder `chapter`, and a folder `part` is made
// beside it):
//
//   BM_folder_move             `folder.move` of `chapter` (100 pages) into `part`: every
//                              page of the book read for links, the directory renamed,
//                              the links into it rewritten, the events committed; the way
//                              back and loading the book again run untimed
//   BM_reference_rename_read   the reference: the directory renamed (and back) and every
//                              page file of the book read once
//   BM_lock_held_10k_threads   the part of a folder move done under the state lock with
//                              10,000 threads in the store: the threads and watches
//                              following the 100 moved keys; p50_ms and p99_ms
//
// Goals: the move at most 3 times the reference; the lock held under 5 ms.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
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
#include "server/folders/folder_undo.hpp"
#include "server/folders/folders.hpp"
#include "server/state/server_state.hpp"
#include "support/bench_book.hpp"
#include "support/path_moves_timing.hpp"

namespace {

namespace stdfs = std::filesystem;
using namespace zenip;

struct BenchFolder {
  stdfs::path root;
  stdfs::path book;
  ~BenchFolder() {
    std::error_code ec;
    stdfs::remove_all(root, ec);
  }
};

std::string page_name(int n) {
  char name[32];
  std::snprintf(name, sizeof name, "page-%04d.md", n);
  return name;
}

const BenchFolder& bench_folder() {
  static const BenchFolder folder = [] {
    BenchFolder out;
    out.root = stdfs::temp_directory_path() / ("zenip-bench-folders-" + std::to_string(::getpid()));
    out.book = out.root / "book";
    stdfs::create_directories(out.root / "zenip");
    ::setenv("HOME", (out.root / "home").c_str(), 1);
    if (const char* dir = std::getenv("ZENIP_BENCH_BOOK")) {
      stdfs::copy(dir, out.book, stdfs::copy_options::recursive);
    } else {
      if (const auto failed = bench::generate_book(out.book); !failed.empty()) {
        std::fprintf(stderr, "could not generate the book: %s\n", failed.c_str());
        std::exit(1);
      }
    }
    stdfs::create_directories(out.book / "chapter");
    for (int n = 1; n <= 100; ++n) stdfs::rename(out.book / page_name(n), out.book / "chapter" / page_name(n));
    stdfs::create_directories(out.book / "part");
    zenip::fs::write_file_atomic(out.book / "part" / "kept.md", "# Kept\n");
    return out;
  }();
  return folder;
}

struct OpenBook {
  std::shared_ptr<server::ServerState> state;
  std::string document;
};

OpenBook& open_book() {
  static OpenBook open = [] {
    OpenBook out;
    out.state = server::new_server_state(bench_folder().root / "zenip" / "state.json");
    out.state->saver_running = true;  // as in a server: commits wake the saver, which saves elsewhere
    out.document = server::commit_document_open(*out.state, bench_folder().book, std::nullopt, "Bench", "book",
                                                std::nullopt);
    return out;
  }();
  return open;
}

void BM_folder_move(benchmark::State& run) {
  auto& open = open_book();
  std::size_t pages = 0;
  std::size_t links = 0;
  server::document_with_book(*open.state, open.document);
  for (auto _ : run) {
    const auto there = server::folders::handle_folder_move(*open.state, {open.document, "chapter", "part", {}, {}});
    pages = there.pages;
    links = there.links;
    run.PauseTiming();
    server::folders::handle_folder_undo(*open.state, {*there.undo});
    // The book is loaded again before the next move, as the page list would have it.
    server::document_with_book(*open.state, open.document);
    run.ResumeTiming();
  }
  run.counters["pages"] = static_cast<double>(pages);
  run.counters["links"] = static_cast<double>(links);
}

void BM_reference_rename_read(benchmark::State& run) {
  const auto& book = bench_folder().book;
  std::size_t bytes = 0;
  for (auto _ : run) {
    stdfs::rename(book / "chapter", book / "part" / "chapter");
    for (const auto& entry : stdfs::recursive_directory_iterator(book)) {
      if (!entry.is_regular_file() || entry.path().extension() != ".md") continue;
      auto text = zenip::fs::read_file(entry.path());
      bytes += text.size();
      benchmark::DoNotOptimize(text);
    }
    run.PauseTiming();
    stdfs::rename(book / "part" / "chapter", book / "chapter");
    run.ResumeTiming();
  }
  run.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}

void BM_lock_held_10k_threads(benchmark::State& run) {
  auto state = server::new_server_state(bench_folder().root / "zenip" / "locks.json");
  bench::add_10k_threads(*state, "chapter/");
  std::map<std::string, std::string> there;
  std::map<std::string, std::string> back;
  for (int n = 0; n < 100; ++n) {
    const std::string key = "chapter/page-" + std::to_string(n);
    there[key] = "part/" + key;
    back["part/" + key] = key;
  }
  bench::time_path_moves(run, *state, there, back);
}

BENCHMARK(BM_folder_move)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_reference_rename_read)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_lock_held_10k_threads)->Unit(benchmark::kMillisecond);

}  // namespace
