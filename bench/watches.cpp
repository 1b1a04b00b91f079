// The watch check on the 1,000-page benchmark book (`tools/gen-book.py`,
// generated into a temporary folder and removed at the end, or ZENIP_BENCH_BOOK, which
// is copied, as pages are written): 200 watches of one session over 50 pages (each page
// watched whole, by a block, by its `status` property and by a node of its first
// diagram). `BM_check_watches_one_page_changed` writes one watched page and runs
// `check_watches` of the book (the book reloaded through the cache, every watch looked
// at, the changed page's watches fired); the reference in the same run is
// `BM_book_cache_hit`, the cache's answer when nothing changed. Goal: the check under
// 50 ms; `..._followed`, with the cache following a file watcher as the server's does,
// under 5 ms.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "book/book_cache.hpp"
#include "model/decoded/decoded.hpp"
#include "server/documents/page_rendering.hpp"
#include "server/state/commit.hpp"
#include "server/state/server_state.hpp"
#include "server/watches/watch_check.hpp"
#include "server/watches/watches.hpp"
#include "support/bench_book.hpp"
#include "support/followed_books.hpp"

namespace {

namespace stdfs = std::filesystem;
using namespace zenip;

constexpr int watched_pages = 50;

const bench::BenchFolder& bench_folder() {
  static const bench::BenchFolder folder{"watches"};
  return folder;
}

std::string page_key(int n) {
  char name[16];
  std::snprintf(name, sizeof name, "page-%04d", n * (1000 / watched_pages));
  return name;
}

// A state with session s1 (agent "lead" in pane w1:p1), the book as d1 and the 200 watches.
std::shared_ptr<server::ServerState> watched_state() {
  ::setenv("ZENIP_HOME", (bench_folder().root / "home").c_str(), 1);
  auto state = server::new_server_state(bench_folder().root / "home" / "state.json");
  state->saver_running = true;  // saves belong to the saver, not to the check
  server::commit_state_events(*state, [](server::Store& store, server::ChangeList&) {
    model::Session session;
    session.id = "s1";
    session.name = "work";
    model::Collaborator lead;
    lead.name = "lead";
    lead.role = model::Role::lead;
    lead.agent.pane = "w1:p1";
    session.collaborators.push_back(lead);
    store.sessions.push_back(session);
    model::Document document;
    document.id = "d1";
    document.path = bench_folder().book;
    document.title = "Book";
    document.format = "book";
    document.session_id = "s1";
    store.documents.push_back(document);
  });
  for (int n = 0; n < watched_pages; ++n) {
    model::WatchAddParams params;
    params.document = "d1";
    params.page = page_key(n);
    params.caller.pane = "w1:p1";
    server::handle_watch_add(*state, params);
    params.block = "section-2/1";
    server::handle_watch_add(*state, params);
    params.block.reset();
    params.property = "status";
    server::handle_watch_add(*state, params);
    params.property.reset();
    params.diagram = "mermaid-1";
    params.node = "A";
    server::handle_watch_add(*state, params);
  }
  return state;
}

// One watched page changed (untimed), then the watches checked, per iteration.
void time_one_page_changed(benchmark::State& run, server::ServerState& state) {
  const stdfs::path page = bench_folder().book / (page_key(watched_pages / 2) + ".md");
  static int edit = 0;
  for (auto _ : run) {
    run.PauseTiming();
    std::ofstream(page, std::ios::app) << "\nAn added line " << ++edit << ".\n";
    run.ResumeTiming();
    server::check_watches(state, "d1");
  }
}

void BM_check_watches_one_page_changed(benchmark::State& run) {
  auto state = watched_state();
  time_one_page_changed(run, *state);
  auto store = state->lock_store();
  run.counters["watches"] = static_cast<double>(store->sessions[0].watches.size());
}
BENCHMARK(BM_check_watches_one_page_changed)->Unit(benchmark::kMillisecond);

// The same check with the book cache following a file watcher over the book, as the
// server's does: the changed page is applied to the loaded book, nothing else is read.
void BM_check_watches_one_page_changed_followed(benchmark::State& run) {
  auto state = watched_state();
  bench::FollowedBooks followed(state->books, bench_folder().book);
  server::check_watches(*state, "d1");  // the book loaded and its stamps taken once under the watcher
  time_one_page_changed(run, *state);
}
BENCHMARK(BM_check_watches_one_page_changed_followed)->Unit(benchmark::kMillisecond);

void BM_book_cache_hit(benchmark::State& run) {
  auto state = watched_state();
  auto inputs = server::server_book_inputs(*state);
  for (auto _ : run) benchmark::DoNotOptimize(book::load_book_cached(state->books, bench_folder().book, inputs));
}
BENCHMARK(BM_book_cache_hit)->Unit(benchmark::kMillisecond);

}  // namespace
