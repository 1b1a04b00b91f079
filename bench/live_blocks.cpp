// Live blocks and resources on the server state, in process, with the 1,000-page
// benchmark book (tools/gen-book.py, or ZENIP_BENCH_BOOK, copied into a
// temporary folder):
//
//   BM_fill_live_blocks     `fill_live_blocks` of a page holding 20 embeds of sections of
//                           other pages (each embedded page rendered, its part cut out and
//                           its live blocks filled)
//   BM_render_page_alone    the reference: rendering that page (get_book_page) alone
//   BM_resource_text        `resource.text` of a 2 MiB text resource (lookup, checks,
//                           read, UTF-8 check, version stamp remembered for a settled file)
//   BM_read_file            the reference: reading the same file
//
// Goals: the fill at most 3 times the rendering alone; resource.text at most 2 times
// the read.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <thread>

#include "core/fs.hpp"
#include "server/documents/live_blocks.hpp"
#include "server/documents/page_rendering.hpp"
#include "server/documents/resource_versions.hpp"
#include "server/documents/resources.hpp"
#include "support/bench_book.hpp"
#include "support/open_book.hpp"

namespace {

namespace stdfs = std::filesystem;
using namespace zenip;

constexpr std::size_t resource_bytes = 2 * 1024 * 1024;

// The page of embeds, a 2 MiB log and the book file that lists it as a resource.
void prepare_book(const stdfs::path& book) {
  std::string page = "# Embeds\n\n";
  for (int i = 0; i < 20; ++i) {
    char name[64];
    std::snprintf(name, sizeof name, "page-%04d.md#section-%d", i * 50, i % 6);
    page += "```embed\nsrc: " + std::string(name) + "\n```\n\n";
  }
  zenip::fs::write_file_atomic(book / "embeds.md", page);
  std::string line = "2026-12-17T09:00:00Z info zenip served a page of the book to the human\n";
  std::string log;
  while (log.size() + line.size() <= resource_bytes) log += line;
  log.append(resource_bytes - log.size(), '.');
  zenip::fs::write_file_atomic(book / "run.log", log);
  zenip::fs::write_file_atomic(book / "zenip.toml", "[[resources]]\ntitle = \"Run log\"\npath = \"run.log\"\n");
}

const bench::BenchFolder& bench_folder() {
  static const bench::BenchFolder folder{"live-blocks", prepare_book};
  return folder;
}

bench::OpenBook& open_book() {
  static bench::OpenBook open = bench::open_bench_book(bench_folder(), "bench");
  return open;
}

void BM_fill_live_blocks(benchmark::State& run) {
  auto& open = open_book();
  const auto page = server::get_book_page(*open.state, open.document, std::string("embeds"));
  for (auto _ : run) {
    auto filled = page;
    server::fill_live_blocks(*open.state, filled);
    benchmark::DoNotOptimize(filled);
  }
}

void BM_render_page_alone(benchmark::State& run) {
  auto& open = open_book();
  for (auto _ : run) benchmark::DoNotOptimize(server::get_book_page(*open.state, open.document, std::string("embeds")));
}

void BM_resource_text(benchmark::State& run) {
  auto& open = open_book();
  // A version is remembered once its file has stood unchanged a few seconds: the steady
  // state of a resource shown again is measured, the first reads hash.
  static const bool settled = [] {
    std::this_thread::sleep_for(server::settled_file_age + std::chrono::seconds(1));
    return true;
  }();
  benchmark::DoNotOptimize(settled);
  for (auto _ : run) benchmark::DoNotOptimize(server::handle_resource_text(*open.state, {open.document, 0}));
  run.SetBytesProcessed(static_cast<std::int64_t>(run.iterations() * resource_bytes));
}

void BM_read_file(benchmark::State& run) {
  const auto file = bench_folder().book / "run.log";
  for (auto _ : run) benchmark::DoNotOptimize(zenip::fs::read_file(file));
  run.SetBytesProcessed(static_cast<std::int64_t>(run.iterations() * resource_bytes));
}

}  // namespace

BENCHMARK(BM_fill_live_blocks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_render_page_alone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_resource_text)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_read_file)->Unit(benchmark::kMillisecond);
