// Conversations on the server state, in process: `comment.add` and `comment.list` on a
// session that holds 10,000 conversations of five messages each (the first message
// and four replies), on a document that is one diagram file, so no book is loaded.
// `BM_add_lock_hold` times the part of an add done under the state lock (the id, the
// stored thread, its event numbered and logged), with p50 and p99 counters; the
// references in the same run are a plain copy of one thread (`BM_reference_copy_thread`)
// and of every thread (`BM_reference_copy_all`). The store saver counts as running
// elsewhere: a commit only wakes it, as in the server.
//
// Goals: an add under 1 ms, the list of all open conversations under 20 ms, the lock
// held under 0.5 ms per add.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <climits>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/json.hpp"
#include "model/conversations/comment_params.hpp"
#include "model/events/event_comment.hpp"
#include "model/sessions/session_params.hpp"
#include "server/conversations/add.hpp"
#include "server/conversations/listing.hpp"
#include "server/documents/documents.hpp"
#include "server/persist/ids.hpp"
#include "server/sessions/sessions.hpp"
#include "server/state/commit.hpp"
#include "server/state/server_state.hpp"

namespace {

namespace stdfs = std::filesystem;
using namespace zenip;

constexpr std::size_t thread_count = 10'000;

// Freed memory stays in the process, as in a server that has run a while: a listing
// copies some 40 MB of threads, and on the virtual machines we measure on the first
// touch of fresh pages would be measured instead of the copy.
[[maybe_unused]] const bool freed_memory_kept = [] {
  mallopt(M_MMAP_MAX, 0);
  mallopt(M_TRIM_THRESHOLD, INT_MAX);
  return true;
}();

struct BenchHome {
  stdfs::path root = stdfs::temp_directory_path() / ("zenip-bench-conversations-" + std::to_string(::getpid()));
  ~BenchHome() {
    std::error_code ec;
    stdfs::remove_all(root, ec);
  }
};

model::Comment sample_thread(std::size_t i) {
  model::Comment thread;
  thread.id = "c" + std::to_string(i + 1);
  thread.document_id = "d1";
  thread.session_id = "s1";
  thread.context.push_back(model::ContextDiagram{"flow.mmd"});
  thread.author = model::Author::user;
  thread.body = "Why does the flow stop at this node? It should reach the end of the process.";
  thread.created_at = time::Timestamp::from_unix(1797000000 + static_cast<std::int64_t>(i));
  thread.updated_at = thread.created_at;
  for (int r = 0; r < 4; ++r) {
    model::Reply reply;
    reply.id = "r" + std::to_string(i * 4 + r + 1);
    reply.author = r % 2 == 0 ? model::Author::agent : model::Author::user;
    reply.body = "A reply of a few sentences, as agents and people write them. It says what changed and why.";
    reply.created_at = thread.created_at;
    thread.replies.push_back(std::move(reply));
  }
  return thread;
}

std::shared_ptr<server::ServerState> loaded_state() {
  static BenchHome home;
  static std::shared_ptr<server::ServerState> state = [] {
    stdfs::create_directories(home.root / "home");
    const stdfs::path diagram = home.root / "flow.mmd";
    std::ofstream(diagram) << "flowchart LR\n  A --> B\n";
    auto made = server::new_server_state(home.root / "home" / "state.json");
    made->saver_running = true;
    model::SessionCreateParams session;
    session.name = "bench";
    session.cwd = home.root.string();
    server::handle_session_create(*made, session);
    server::commit_document_open(*made, diagram, std::string("s1"), "flow", "mermaid", std::nullopt);
    auto store = made->lock_store();
    for (std::size_t i = 0; i < thread_count; ++i) store->comments.push_back(sample_thread(i));
    store->counters.comment = thread_count;
    store->counters.reply = thread_count * 4;
    return made;
  }();
  return state;
}

model::CommentAddParams add_params() {
  model::CommentAddParams params;
  params.document = "d1";
  params.body = "Please look at this again.";
  return params;
}

void BM_comment_add(benchmark::State& run) {
  auto state = loaded_state();
  const auto params = add_params();
  for (auto _ : run) benchmark::DoNotOptimize(server::handle_comment_add(*state, params));
}

void BM_comment_list_open(benchmark::State& run) {
  auto state = loaded_state();
  model::CommentListParams params;
  benchmark::DoNotOptimize(server::comment_list_text(*state, params));  // pays the first touch
  for (auto _ : run) benchmark::DoNotOptimize(server::comment_list_text(*state, params));
  run.counters["threads"] = static_cast<double>(json::parse(server::comment_list_text(*state, params)).as_array().size());
}

// What commit_comment_add does with the lock held, timed from the lock to its release.
void BM_add_lock_hold(benchmark::State& run) {
  auto state = loaded_state();
  model::Comment thread = sample_thread(0);
  thread.replies.clear();
  std::vector<double> held;
  for (auto _ : run) {
    auto store = state->lock_store();
    const auto start = std::chrono::steady_clock::now();
    thread.id = server::persist::mint_id(store->counters, server::persist::IdKind::comment);
    store->comments.push_back(thread);
    server::ChangeList changes;
    changes.push(thread.session_id, thread.document_id, model::CommentAdded{thread});
    benchmark::DoNotOptimize(server::number_and_log(*store, changes));
    held.push_back(std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(held.begin(), held.end());
  if (!held.empty()) {
    run.counters["p50_ns"] = held[held.size() / 2];
    run.counters["p99_ns"] = held[std::min(held.size() - 1, held.size() * 99 / 100)];
  }
}

void BM_reference_copy_thread(benchmark::State& run) {
  const model::Comment thread = sample_thread(0);
  for (auto _ : run) {
    model::Comment copy = thread;
    benchmark::DoNotOptimize(copy);
  }
}

void BM_reference_copy_all(benchmark::State& run) {
  auto state = loaded_state();
  benchmark::DoNotOptimize(std::vector<model::Comment>(state->lock_store()->comments));  // pays the first touch
  for (auto _ : run) {
    auto store = state->lock_store();
    std::vector<model::Comment> copy = store->comments;
    benchmark::DoNotOptimize(copy);
  }
}

}  // namespace

// The listing first, while the session holds its 10,000 conversations; the adds grow it.
BENCHMARK(BM_comment_list_open)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_reference_copy_all)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_comment_add)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_add_lock_hold)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_reference_copy_thread)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
