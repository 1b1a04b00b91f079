// The search over the 1,000-page benchmark book (tools/gen-book.py) and 10,000
// conversations of three replies each, in an in-process server state:
//
//   BM_search_two_words      a warm two-word query (indexes and conversation texts
//                            cached), every group; counters p50_ms, and lock_p50_ms /
//                            lock_max_ms, the state lock held per query
//   BM_substring_scan        the reference: a plain substring scan of the same folded
//                            texts (every page field and block, every message) for the
//                            same two words
//   BM_index_build           building the book's search index (render and fold every
//                            page; the book itself from the cache)
//   BM_book_cold_load        the reference: loading the same book cold
//
//   BM_search_beside_scan    the query and the scan back to back in each iteration;
//                            search_ratio, the median of the pairs' ratios
//
// Goals: the warm query's p50 under 20 ms and within 1.1 times the scan's (read by
// search_ratio); the index build at most 1.5 times a cold book load; the state lock
// held under 5 ms per query. The book is generated into a
// temporary folder and removed at the end, or read from ZENIP_BENCH_BOOK.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "book/book_cache.hpp"
#include "book/book_load.hpp"
#include "format/format.hpp"
#include "search/fold.hpp"
#include "server/documents/page_rendering.hpp"
#include "server/features.hpp"
#include "server/file_watcher/inotify_watcher.hpp"
#include "server/search_feature/run_search.hpp"
#include "server/search_feature/search_index.hpp"
#include "server/state/server_state.hpp"
#include "support/bench_book.hpp"
#include "support/side_by_side.hpp"

namespace {

namespace stdfs = std::filesystem;
using namespace zenip;

constexpr int conversation_count = 10'000;

// The server's book cache follows its file watcher (server/file_watcher): a lookup of a
// book the watcher covers asks it only whether anything was queued, where a cache on
// its own stamps every file of the book. Each query looks its book up, so the state
// here follows a watcher over the book as the server's does; without it the query
// timed the stamps of the 1,000 pages, which the server does not take.
struct FollowedBooks {
  FollowedBooks(server::ServerState& state, const stdfs::path& book)
      : books(state.books), watcher([this](const server::file_watcher::FileChange& change) {
          if (change.overflow) {
            books.note_missed();
          } else {
            books.note_changed(change.path);
          }
        }) {
    watcher.watch(book, true);
    books.follow_watcher([this] { watcher.catch_up(); }, {{book, true}});
  }
  ~FollowedBooks() { books.stop_following(); }
  book::BookCache& books;
  server::file_watcher::InotifyWatcher watcher;
};

struct Bench {
  stdfs::path dir;
  stdfs::path book;
  std::shared_ptr<server::ServerState> state;
  std::shared_ptr<FollowedBooks> followed;
  ~Bench() {
    followed.reset();
    state.reset();
    std::error_code error;
    if (!dir.empty()) stdfs::remove_all(dir, error);
  }
};

std::string message_text(int i, int part) {
  static const char* words[] = {"deploy", "release", "rollback", "agent",  "review", "branch",
                                "server", "diagram", "anchor",  "record", "Straße", "Müller"};
  std::string text;
  for (int w = 0; w < 24; ++w) {
    if (!text.empty()) text += ' ';
    text += words[(i * 7 + part * 5 + w * 3 + w * w) % 12];
  }
  return text;
}

void fill_store(server::ServerState& state, const stdfs::path& book) {
  auto store = state.lock_store();
  model::Session session;
  session.id = "s1";
  session.name = "bench";
  store->sessions.push_back(session);
  model::Document document;
  document.id = "d1";
  document.path = book;
  document.title = "Benchmark book";
  document.format = "book";
  document.session_id = "s1";
  document.revision = 1;
  store->documents.push_back(document);
  const auto now = time::Timestamp::now();
  for (int i = 0; i < conversation_count; ++i) {
    model::Comment comment;
    comment.id = "c" + std::to_string(i + 1);
    comment.document_id = "d1";
    comment.body = message_text(i, 0);
    comment.created_at = comment.updated_at = now;
    for (int r = 1; r <= 3; ++r) {
      model::Reply reply;
      reply.id = "r" + std::to_string(i * 3 + r);
      reply.body = message_text(i, r);
      reply.created_at = now;
      comment.replies.push_back(std::move(reply));
    }
    store->comments.push_back(std::move(comment));
  }
}

Bench& bench() {
  static Bench b = [] {
    Bench out;
    out.dir = stdfs::temp_directory_path() / ("zenip-bench-search-" + std::to_string(::getpid()));
    stdfs::create_directories(out.dir);
    if (const char* given = std::getenv("ZENIP_BENCH_BOOK")) {
      out.book = given;
    } else {
      out.book = out.dir / "book";
      if (const auto failed = bench::generate_book(out.book); !failed.empty()) {
        std::fprintf(stderr, "could not generate the book: %s\n", failed.c_str());
        std::exit(1);
      }
    }
    out.state = server::new_server_state(out.dir / "state.json");
    out.followed = std::make_shared<FollowedBooks>(*out.state, out.book);
    fill_store(*out.state, out.book);
    return out;
  }();
  return b;
}

const model::Document& bench_document() {
  static const model::Document document = [] {
    auto store = bench().state->lock_store();
    return store->documents.front();
  }();
  return document;
}

double percentile(std::vector<double> values, double share) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[static_cast<std::size_t>(share * static_cast<double>(values.size() - 1))];
}

const model::SearchParams two_words{"rollback deploy", std::nullopt, std::nullopt, std::nullopt, std::nullopt};

void BM_search_two_words(benchmark::State& run) {
  auto& b = bench();
  server::search::run_search(*b.state, two_words);  // warm the caches
  std::vector<double> times, locks;
  for (auto _ : run) {
    server::search::SearchTimings timings;
    const auto start = std::chrono::steady_clock::now();
    auto result = server::search::run_search(*b.state, two_words, &timings);
    times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    locks.push_back(std::chrono::duration<double, std::milli>(timings.lock_held).count());
    benchmark::DoNotOptimize(result);
  }
  run.counters["p50_ms"] = percentile(times, 0.5);
  run.counters["lock_p50_ms"] = percentile(locks, 0.5);
  run.counters["lock_max_ms"] = percentile(locks, 1.0);
}
BENCHMARK(BM_search_two_words)->Unit(benchmark::kMillisecond)->UseRealTime();

// Every folded text the query looks at, once.
const std::vector<std::string>& folded_texts() {
  static const std::vector<std::string> texts = [] {
    auto& b = bench();
    std::vector<std::string> out;
    auto index = server::search::search_index_for(*b.state, bench_document());
    for (const auto& page : index->pages) {
      out.insert(out.end(), {std::string(page->folded_title()), std::string(page->folded_summary()),
                             std::string(page->folded_properties())});
      for (const auto& block : page->blocks) out.emplace_back(page->folded_block(block));
      for (const auto& node : page->nodes) out.push_back(node.folded_label);
    }
    auto store = b.state->lock_store();
    for (const auto& comment : store->comments) {
      out.push_back(search::fold_text(comment.body));
      for (const auto& reply : comment.replies) out.push_back(search::fold_text(reply.body));
    }
    return out;
  }();
  return texts;
}

void BM_substring_scan(benchmark::State& run) {
  const auto& texts = folded_texts();
  const auto terms = search::query_terms(two_words.query);
  std::vector<double> times;
  for (auto _ : run) {
    const auto start = std::chrono::steady_clock::now();
    std::size_t found = 0;
    for (const auto& text : texts) {
      for (const auto& term : terms) found += text.find(term) != std::string::npos;
    }
    times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    benchmark::DoNotOptimize(found);
  }
  run.counters["p50_ms"] = percentile(times, 0.5);
}
BENCHMARK(BM_substring_scan)->Unit(benchmark::kMillisecond)->UseRealTime();

// The query and the scan back to back in each iteration (support/side_by_side.hpp): on a
// shared machine the separate cases' p50s can fall in different spells of its speed,
// a pair shares its spell. Counters `search_ms`, `scan_ms` (medians) and `search_ratio`
// (the median of each pair's ratio): the figure the goal is read by.
void BM_search_beside_scan(benchmark::State& run) {
  auto& b = bench();
  const auto& texts = folded_texts();
  const auto terms = search::query_terms(two_words.query);
  server::search::run_search(*b.state, two_words);
  zenip::bench::time_side_by_side(
      run, {{"search", [&] { benchmark::DoNotOptimize(server::search::run_search(*b.state, two_words)); }},
            {"scan", [&] {
               std::size_t found = 0;
               for (const auto& text : texts) {
                 for (const auto& term : terms) found += text.find(term) != std::string::npos;
               }
               benchmark::DoNotOptimize(found);
             }}});
}
BENCHMARK(BM_search_beside_scan)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(60);

void BM_index_build(benchmark::State& run) {
  auto& b = bench();
  for (auto _ : run) {
    {
      std::lock_guard lock(b.state->features().search.index_mutex);
      b.state->features().search.indexes.clear();
    }
    benchmark::DoNotOptimize(server::search::search_index_for(*b.state, bench_document()));
  }
}
BENCHMARK(BM_index_build)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_book_cold_load(benchmark::State& run) {
  auto& b = bench();
  auto inputs = server::server_book_inputs(*b.state);
  for (auto _ : run) benchmark::DoNotOptimize(book::load_book(b.book, inputs));
}
BENCHMARK(BM_book_cold_load)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
