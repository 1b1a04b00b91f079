// Conversation statuses and the check-in pass, in process, on a state of 50 open
// documents with 200 threads each (10,000 threads; half with the human's message last,
// half with an agent's working reply that waits for something), in a session whose
// lead rests; the flag `wait_conditions` on:
//
//   BM_check_in_pass            one pass of the notifier's check-in step: settings read,
//                               every document's statuses taken under the state lock (kept
//                               per thread, nothing changed since the last pass), compared
//                               with the last pass (nothing due, nothing sent)
//   BM_reference_copy_threads   the reference: the same threads copied under the lock
//   BM_pass_lock_held           the part of the pass under the state lock; p50_ms, p99_ms
//   BM_document_get_statuses    `document.get` of one document, statuses included
//   BM_document_get_plain       the same without statuses (the reference of the above)
//
// Goals: the pass within 3 times the copy; the lock held under 10 ms per tick; the
// document with statuses within 1.5 times the one without.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fmt/format.h>
#include <string>
#include <vector>

#include "core/fs.hpp"
#include "server/documents/documents.hpp"
#include "server/state/clock.hpp"
#include "server/state/commit.hpp"
#include "server/state/server_state.hpp"
#include "server/waits_feature/check_ins.hpp"
#include "server/statuses/conversation_status.hpp"

namespace {

namespace stdfs = std::filesystem;
using namespace zenip;

constexpr int documents = 50;
constexpr int threads_per_document = 200;

model::Collaborator resting_lead() {
  model::Collaborator lead;
  lead.name = "claude";
  lead.role = model::Role::lead;
  lead.agent.kind = "claude";
  lead.agent.pane = "w1:p1";
  model::Notifier channel;
  channel.target = "w1:p1";
  channel.agent = lead.agent;
  lead.channel = channel;
  lead.state = model::AgentState::done;
  return lead;
}

model::Comment thread_of(int document, int n, time::Timestamp at) {
  model::Comment thread;
  thread.id = fmt::format("c{}", document * threads_per_document + n + 1);
  thread.document_id = fmt::format("d{}", document + 1);
  thread.session_id = "s1";
  thread.body = "Is this right? The second paragraph says otherwise.";
  thread.created_at = at;
  thread.updated_at = at;
  if (n % 2 == 1) {
    model::Reply reply;
    reply.id = fmt::format("r{}", document * threads_per_document + n + 1);
    reply.author = model::Author::agent;
    reply.body = "Looking into it";
    reply.created_at = at;
    reply.working = true;
    reply.waiting = "the build";
    reply.collaborator = "claude";
    thread.replies.push_back(reply);
  }
  return thread;
}

struct Bench {
  stdfs::path root;
  std::shared_ptr<server::ServerState> state;
  ~Bench() {
    std::error_code ec;
    stdfs::remove_all(root, ec);
  }
};

Bench& bench() {
  static Bench out = [] {
    Bench made;
    made.root = stdfs::temp_directory_path() / ("zenip-bench-statuses-" + std::to_string(::getpid()));
    stdfs::create_directories(made.root / "home");
    stdfs::create_directories(made.root / "book");
    zenip::fs::write_file_atomic(made.root / "book" / "index.md", "# Index\n\nOne page.\n");
    ::setenv("ZENIP_HOME", (made.root / "home").c_str(), 1);
    made.state = server::new_server_state(made.root / "home" / "state.json");
    const time::Timestamp at{server::server_now().seconds - 3600, 0};
    server::commit_state_events(*made.state, [&](server::Store& store, server::ChangeList&) {
      model::Session session;
      session.id = "s1";
      session.name = "work";
      session.collaborators.push_back(resting_lead());
      session.notifier = session.collaborators.back().channel;
      store.sessions.push_back(session);
      for (int d = 0; d < documents; ++d) {
        model::Document document;
        document.id = fmt::format("d{}", d + 1);
        document.path = made.root / "book";
        document.title = "Book";
        document.format = "book";
        document.session_id = "s1";
        store.documents.push_back(document);
        for (int n = 0; n < threads_per_document; ++n) store.comments.push_back(thread_of(d, n, at));
      }
    });
    return made;
  }();
  return out;
}

void BM_check_in_pass(benchmark::State& run) {
  auto& state = *bench().state;
  server::check_in_on_quiet_threads(state);  // the first pass only remembers
  for (auto _ : run) server::check_in_on_quiet_threads(state);
}

void BM_reference_copy_threads(benchmark::State& run) {
  auto& state = *bench().state;
  for (auto _ : run) {
    std::vector<model::Comment> copy;
    {
      auto store = state.lock_store();
      copy = store->comments;
    }
    benchmark::DoNotOptimize(copy);
  }
}

void BM_pass_lock_held(benchmark::State& run) {
  auto& state = *bench().state;
  const auto settings = server::read_status_settings();
  std::vector<double> millis;
  for (auto _ : run) {
    const auto now = server::server_now();
    const auto start = std::chrono::steady_clock::now();
    std::size_t statuses = 0;
    for (const auto& document : server::open_document_statuses(state, settings, now)) {
      statuses += document.statuses->size();
    }
    millis.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    benchmark::DoNotOptimize(statuses);
  }
  std::sort(millis.begin(), millis.end());
  run.counters["p50_ms"] = millis[millis.size() / 2];
  run.counters["p99_ms"] = millis[std::min(millis.size() - 1, millis.size() * 99 / 100)];
}

void BM_document_get_statuses(benchmark::State& run) {
  auto& state = *bench().state;
  for (auto _ : run) benchmark::DoNotOptimize(server::document_view(state, "d1", true));
}

void BM_document_get_plain(benchmark::State& run) {
  auto& state = *bench().state;
  for (auto _ : run) benchmark::DoNotOptimize(server::document_view(state, "d1", false));
}

}  // namespace

BENCHMARK(BM_check_in_pass)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_reference_copy_threads)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_pass_lock_held)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_document_get_statuses)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_document_get_plain)->Unit(benchmark::kMicrosecond);
