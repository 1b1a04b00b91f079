// Loading the 1,000-page benchmark book (`gen-book.py`): a cold load (walk, read, parse,
// render and order every page, build the outline), a cache hit (the stamp of the whole
// folder tree), and a reload after one page changed (the other pages reused), beside
// cmark-gfm parsing and writing HTML for the same pages on one thread, in the same run.
//
// Goals: the cold load faster than the single-threaded cmark-gfm pass (the loader uses
// every core); a cache hit under 2 ms; a reload after one change under 25% of a cold
// load; a view of the whole book grouped by status under 10 ms. The book is generated into a temporary
// folder and removed at the end, or copied from ZENIP_BENCH_BOOK; ZENIP_GEN_BOOK names
// another generator script.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "book/book_cache.hpp"
#include "book/book_load.hpp"
#include "format/format.hpp"
#include "render/view_block.hpp"
#include "server/file_watcher/inotify_watcher.hpp"
#include "render/view_reader.hpp"
#include "support/bench_book.hpp"
#include "support/cmark_reference.hpp"
#include "support/side_by_side.hpp"

namespace {

namespace stdfs = std::filesystem;

// The book's page texts, read once, for the parse-only reference.
struct BenchBook {
  BenchBook() {
    std::vector<stdfs::path> files;
    for (const auto& entry : stdfs::directory_iterator(root))
      if (entry.path().extension() == ".md") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
      std::ifstream in(file, std::ios::binary);
      std::stringstream ss;
      ss << in.rdbuf();
      texts.push_back(ss.str());
      bytes += texts.back().size();
    }
  }
  zenip::bench::BenchFolder folder{"load"};
  const stdfs::path& root = folder.book;
  std::vector<std::string> texts;
  std::size_t bytes = 0;
};

const BenchBook& bench_book() {
  static const BenchBook b;
  return b;
}

zenip::book::BookLoadInputs load_inputs() {
  static const zenip::format::FormatRegistry formats = zenip::format::diagram_formats();
  zenip::book::BookLoadInputs inputs;
  inputs.formats = &formats;
  return inputs;
}

void BM_book_cold_load(benchmark::State& state) {
  const BenchBook& b = bench_book();
  auto inputs = load_inputs();
  for (auto _ : state) {
    auto book = zenip::book::load_book(b.root, inputs);
    benchmark::DoNotOptimize(book);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * b.bytes));
  state.counters["pages"] = static_cast<double>(b.texts.size());
}
BENCHMARK(BM_book_cold_load)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same load on one thread: what the cores save.
void BM_book_cold_load_one_thread(benchmark::State& state) {
  const BenchBook& b = bench_book();
  auto inputs = load_inputs();
  inputs.threads = 1;
  for (auto _ : state) {
    auto book = zenip::book::load_book(b.root, inputs);
    benchmark::DoNotOptimize(book);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * b.bytes));
}
BENCHMARK(BM_book_cold_load_one_thread)->Unit(benchmark::kMillisecond)->UseRealTime();


void BM_book_cache_hit(benchmark::State& state) {
  const BenchBook& b = bench_book();
  auto inputs = load_inputs();
  zenip::book::BookCache cache;
  auto first = cache.load(b.root, inputs);
  for (auto _ : state) {
    auto book = cache.load(b.root, inputs);
    if (book.get() != first.get()) state.SkipWithError("the cache loaded the book again");
    benchmark::DoNotOptimize(book);
  }
}
BENCHMARK(BM_book_cache_hit)->Unit(benchmark::kMicrosecond)->UseRealTime();

// A cache following a file watcher over the book, as the server's does: a hit asks no
// file's metadata, only the watcher whether anything was queued.
struct FollowedCache {
  explicit FollowedCache(const stdfs::path& root)
      : watcher([this](const zenip::server::file_watcher::FileChange& change) {
          if (change.overflow) {
            cache.note_missed();
          } else {
            cache.note_changed(change.path);
          }
        }) {
    watcher.watch(root, true);
    cache.follow_watcher([this] { watcher.catch_up(); }, {{root, true}});
  }
  ~FollowedCache() { cache.stop_following(); }
  zenip::book::BookCache cache;
  zenip::server::file_watcher::InotifyWatcher watcher;
};

void BM_book_cache_hit_followed(benchmark::State& state) {
  const BenchBook& b = bench_book();
  auto inputs = load_inputs();
  FollowedCache followed(b.root);
  followed.cache.load(b.root, inputs);
  auto first = followed.cache.load(b.root, inputs);  // the stamps taken once under the watcher
  for (auto _ : state) {
    auto book = followed.cache.load(b.root, inputs);
    if (book.get() != first.get()) state.SkipWithError("the cache loaded the book again");
    benchmark::DoNotOptimize(book);
  }
}
BENCHMARK(BM_book_cache_hit_followed)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_book_reload_one_page(benchmark::State& state) {
  const BenchBook& b = bench_book();
  auto inputs = load_inputs();
  zenip::book::BookCache cache;
  auto first = cache.load(b.root, inputs);
  const stdfs::path page = b.root / "page-0500.md";
  const std::string original = b.texts.at(500);
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::ofstream(page, std::ios::binary | std::ios::trunc) << original << "\nChanged " << ++round << ".\n";
    state.ResumeTiming();
    auto book = cache.load(b.root, inputs);
    benchmark::DoNotOptimize(book);
  }
  std::ofstream(page, std::ios::binary | std::ios::trunc) << original;
}
BENCHMARK(BM_book_reload_one_page)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same reload through a cache that follows a file watcher, as the server's does:
// the watcher's word says which page changed, so no stamp is taken and no folder walked.
void BM_book_reload_one_page_followed(benchmark::State& state) {
  const BenchBook& b = bench_book();
  auto inputs = load_inputs();
  FollowedCache followed(b.root);
  followed.cache.load(b.root, inputs);
  auto held = followed.cache.load(b.root, inputs);
  const stdfs::path page = b.root / "page-0500.md";
  const std::string original = b.texts.at(500);
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::ofstream(page, std::ios::binary | std::ios::trunc) << original << "\nChanged " << ++round << ".\n";
    state.ResumeTiming();
    auto book = followed.cache.load(b.root, inputs);
    if (book.get() == held.get()) state.SkipWithError("the change was not seen");
    held = book;
  }
  std::ofstream(page, std::ios::binary | std::ios::trunc) << original;
}
BENCHMARK(BM_book_reload_one_page_followed)->Unit(benchmark::kMillisecond)->UseRealTime();

// A view of the whole loaded book grouped by status and sorted by order, filled as the
// page that holds it is rendered. Goal: under 10 ms per view.
void BM_book_view_grouped(benchmark::State& state) {
  const BenchBook& b = bench_book();
  auto inputs = load_inputs();
  const auto book = zenip::book::load_book(b.root, inputs);
  const auto& pages = book.outline.pages;
  if (pages.empty()) {
    state.SkipWithError("the book has no pages");
    return;
  }
  zenip::model::PluginRender block;
  block.plugin = "view";
  block.lang = "view";
  block.source = "from: book\nlayout: board\ngroup: status\nsort: order\n";
  for (auto _ : state) {
    zenip::render::render_view_block(block, pages, book.outline.properties, book.dir, pages.front());
    benchmark::DoNotOptimize(block.data);
  }
  state.counters["pages"] = static_cast<double>(pages.size());
}
BENCHMARK(BM_book_view_grouped)->Unit(benchmark::kMillisecond)->UseRealTime();

// The reference: cmark-gfm's own parser and HTML writer on one thread, same extensions.
void cmark_book(const BenchBook& b, const std::vector<cmark_syntax_extension*>& extensions) {
  for (const auto& text : b.texts) zenip::bench::cmark_gfm_html(text, extensions);
}

void BM_cmark_gfm_one_thread(benchmark::State& state) {
  const BenchBook& b = bench_book();
  const std::vector<cmark_syntax_extension*> extensions = zenip::bench::cmark_extensions();
  for (auto _ : state) cmark_book(b, extensions);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * b.bytes));
}
BENCHMARK(BM_cmark_gfm_one_thread)->Unit(benchmark::kMillisecond)->UseRealTime();

// The cold load on one thread and on every core beside the reference, in passes taken
// back to back (see side_by_side.hpp).
void BM_book_beside_cmark(benchmark::State& state) {
  const BenchBook& b = bench_book();
  auto all_cores = load_inputs();
  auto one_thread = load_inputs();
  one_thread.threads = 1;
  const std::vector<cmark_syntax_extension*> extensions = zenip::bench::cmark_extensions();
  auto load = [&](const zenip::book::BookLoadInputs& inputs) {
    auto book = zenip::book::load_book(b.root, inputs);
    benchmark::DoNotOptimize(book);
  };
  zenip::bench::time_side_by_side(state, {{"load_one_thread", [&] { load(one_thread); }},
                                          {"load", [&] { load(all_cores); }},
                                          {"cmark", [&] { cmark_book(b, extensions); }}});
}
BENCHMARK(BM_book_beside_cmark)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
