// Documents on the server state, in process: `document.open` of the 1,000-page
// benchmark book cold (a new state and an empty book cache each time) and cached,
// `page.get` of one page, `document.get` of the whole book, and the file watcher's
// delay from a write to the `document_changed` it causes. The reference in the same
// run is a plain book load without the state (`BM_reference_load_book`).
//
// Goals: a cached open under 20 ms; one page under 5 ms; a write to its event under
// 200 ms (the watcher gathers changes for 120 ms). The book is generated into a
// temporary folder and removed at the end, or read from ZENIP_BENCH_BOOK.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "book/book_load.hpp"
#include "model/documents/document_params.hpp"
#include "model/events/event.hpp"
#include "server/async/runtime.hpp"
#include "server/documents/documents.hpp"
#include "server/documents/page_rendering.hpp"
#include "server/state/server_state.hpp"
#include "server/file_watcher/document_watcher.hpp"
#include "support/bench_book.hpp"
#include "server/async/broadcast.hpp"

namespace {

namespace stdfs = std::filesystem;
using namespace zenip;

const bench::BenchFolder& bench_folder() {
  static const bench::BenchFolder folder{"documents"};
  return folder;
}

std::shared_ptr<server::ServerState> new_state(const std::string& name) {
  auto home = bench_folder().root / "home" / name;
  stdfs::remove_all(home);
  stdfs::create_directories(home);
  return server::new_server_state(home / "state.json");
}

model::DocumentOpenParams open_params() {
  model::DocumentOpenParams params;
  params.path = bench_folder().book.string();
  return params;
}

void BM_reference_load_book(benchmark::State& run) {
  auto state = new_state("reference");
  auto inputs = server::server_book_inputs(*state);
  for (auto _ : run) benchmark::DoNotOptimize(book::load_book(bench_folder().book, inputs));
}
BENCHMARK(BM_reference_load_book)->Unit(benchmark::kMillisecond);

void BM_document_open_cold(benchmark::State& run) {
  int n = 0;
  for (auto _ : run) {
    run.PauseTiming();
    auto state = new_state("cold" + std::to_string(n++));
    run.ResumeTiming();
    benchmark::DoNotOptimize(server::handle_document_open(*state, open_params()));
  }
}
BENCHMARK(BM_document_open_cold)->Unit(benchmark::kMillisecond);

void BM_document_open_cached(benchmark::State& run) {
  auto state = new_state("cached");
  server::handle_document_open(*state, open_params());
  for (auto _ : run) benchmark::DoNotOptimize(server::handle_document_open(*state, open_params()));
}
BENCHMARK(BM_document_open_cached)->Unit(benchmark::kMillisecond);

void BM_page_get(benchmark::State& run) {
  auto state = new_state("page");
  auto view = server::handle_document_open(*state, open_params());
  const std::string page = view.book->pages.at(view.book->pages.size() / 2).id;
  for (auto _ : run) benchmark::DoNotOptimize(server::get_book_page(*state, view.document.id, page));
}
BENCHMARK(BM_page_get)->Unit(benchmark::kMillisecond);

void BM_document_get(benchmark::State& run) {
  auto state = new_state("get");
  auto view = server::handle_document_open(*state, open_params());
  for (auto _ : run) benchmark::DoNotOptimize(server::document_view(*state, view.document.id));
}
BENCHMARK(BM_document_get)->Unit(benchmark::kMillisecond);

// From writing a page to receiving its `document_changed`, through the real watcher.
void BM_watch_write_to_event(benchmark::State& run) {
  auto state = new_state("watch");
  server::async::Runtime runtime(2, 2);
  server::file_watcher::start_document_watcher(state, runtime);
  auto view = server::handle_document_open(*state, open_params());
  const stdfs::path page = view.book->pages.front().path;
  std::this_thread::sleep_for(std::chrono::milliseconds(500));  // the watch set applied
  auto receiver = state->events->subscribe();
  int n = 0;
  for (auto _ : run) {
    {
      std::ofstream out(page, std::ios::app);
      out << "\nchange " << n++ << "\n";
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    bool seen = false;
    while (!seen && std::chrono::steady_clock::now() < deadline) {
      auto got = receiver.try_receive();
      if (!got) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        continue;
      }
      seen = got->value && std::holds_alternative<model::DocumentChanged>(got->value->payload);
    }
    if (!seen) run.SkipWithError("no document_changed within 5 s");
    run.PauseTiming();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // let the batch end
    while (receiver.try_receive()) {
    }
    run.ResumeTiming();
  }
}
BENCHMARK(BM_watch_write_to_event)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
