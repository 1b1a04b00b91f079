// The store on disk with a large store: 10,000 conversations of three replies each
// with references and attachments, 5,000 logged events, 50 sessions and 200
// documents (about 25 MB of state.json).
//
//   BM_StoreSave          the file's bytes from the Store (our pretty writer through
//                         the record tables)
//   BM_StoreSaveCompact   the Store written compactly: the same bytes Boost writes
//   BM_BoostSerialize     boost::json::serialize of the same file parsed into a value
//                         (compact: Boost.JSON has no indented writer)
//   BM_StoreLoad          the file's bytes to the Store as the loader reads a file in
//                         the current layout: every record straight from the text
//   BM_StoreLoadTree      the loader's path for other files: our parse into the tree,
//                         then the plain reading of every record from it
//   BM_BoostParse         boost::json::parse of the same bytes
//   BM_SaveLockHeld       the state lock held per save (save_store copies the Store
//                         under it into the last save's copy and writes after);
//                         milliseconds per save
//   BM_SaveWhole          save_store end to end: copy, bytes, temporary file, flush,
//                         rename; milliseconds per save
//   BM_CommitAnswer       a commit's answer (the change, then its journal group on
//                         disk) with the journal on, beside the same while full saves
//                         (checkpoints) of the store run once a second, as the saver
//                         runs them, and one after another; p50 and p99 in microseconds
//   BM_Replies            1,000 replies of 1 KB to one conversation beside 1,000
//                         replies spread over 1,000 (below)
// Goals: the lock held at most 50 ms per save; a commit's p99 during checkpoints
// within 2 times of its p99 without them; load and save at least as fast as
// Boost.JSON on the same bytes (bytes per second side by side).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <boost/json.hpp>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>
#include <memory>
#include <optional>
#include <string>

#include "core/json.hpp"
#include "core/record.hpp"
#include "core/time.hpp"
#include "model/events/event_comment.hpp"
#include "server/state/commit.hpp"
#include "server/state/journal.hpp"
#include "server/state/saver.hpp"
#include "server/state/server_state.hpp"
#include "server/persist/layout.hpp"
#include "support/large_store.hpp"

namespace {

using namespace zenip;
using namespace zenip::server;

using bench::at;
using bench::large_store;

struct Fixture {
  Store store = large_store();
  std::string bytes = persist::write_store(store);
  boost::json::value value = boost::json::parse(bytes);
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

void BM_StoreSave(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) benchmark::DoNotOptimize(persist::write_store(f.store));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.bytes.size()));
}
BENCHMARK(BM_StoreSave)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_StoreSaveCompact(benchmark::State& state) {
  Fixture& f = fixture();
  std::string out;
  for (auto _ : state) {
    out.clear();
    record::write_compact(out, f.store);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * out.size()));
}
BENCHMARK(BM_StoreSaveCompact)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_BoostSerialize(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) benchmark::DoNotOptimize(boost::json::serialize(f.value));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.bytes.size()));
}
BENCHMARK(BM_BoostSerialize)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_StoreLoad(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) {
    std::optional<Store> loaded = persist::read_current_layout(f.bytes);
    if (!loaded) state.SkipWithError("the store was not read from its text");
    benchmark::DoNotOptimize(loaded);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.bytes.size()));
}
BENCHMARK(BM_StoreLoad)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_StoreLoadTree(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) benchmark::DoNotOptimize(persist::read_store(json::parse(f.bytes)));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.bytes.size()));
}
BENCHMARK(BM_StoreLoadTree)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_BoostParse(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) benchmark::DoNotOptimize(boost::json::parse(f.bytes));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.bytes.size()));
}
BENCHMARK(BM_BoostParse)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The store alone: saving and the journal reach no feature, so the states here are made
// without them.
std::unique_ptr<Features, FeaturesDeleter> no_features(const ServerState&) { return {}; }

std::shared_ptr<ServerState> saving_state() {
  auto home = std::filesystem::temp_directory_path() / ("zenip-bench-store-" + std::to_string(::getpid()));
  std::filesystem::create_directories(home);
  return std::make_shared<ServerState>(home / "state.json", fixture().store, no_features);
}

// What save_store does under the state lock: the copy it writes from, into the copy of
// the save before. One change between saves, as a server makes them.
void BM_SaveLockHeld(benchmark::State& state) {
  auto server = saving_state();
  server->save_copy = *server->lock_store();
  for (auto _ : state) {
    state.PauseTiming();
    server->lock_store()->comments[0].body += "!";
    state.ResumeTiming();
    auto start = std::chrono::steady_clock::now();
    server->save_copy = *server->lock_store();
    auto held = std::chrono::steady_clock::now() - start;
    state.SetIterationTime(std::chrono::duration<double>(held).count());
  }
}
BENCHMARK(BM_SaveLockHeld)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_SaveWhole(benchmark::State& state) {
  auto server = saving_state();
  for (auto _ : state) {
    server->dirty = true;
    save_store(*server);
  }
  std::filesystem::remove_all(server->state_path.parent_path());
}
BENCHMARK(BM_SaveWhole)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// One commit as a request makes it: a thread's body edited, then the answer waits for
// its journal group. Beside it, full saves every `period` (none when absent; zero: one
// after another).
void BM_CommitAnswer(benchmark::State& state, std::optional<std::chrono::milliseconds> period) {
  auto server = saving_state();
  server->start_journal();
  server->saver_running = true;
  std::atomic<bool> stop{false};
  std::atomic<int> saves{0};
  std::thread saver;
  if (period) {
    saver = std::thread([&] {
      while (!stop) {
        if (server->journal()->checkpoint()) ++saves;
        for (auto waited = std::chrono::milliseconds(0); waited < *period && !stop; waited += std::chrono::milliseconds(10)) {
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
      }
    });
  }
  std::vector<double> answers;
  std::size_t k = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    commit_state_events(*server, [&](Store& store, ChangeList& changes) {
      auto& thread = store.comments[k++ % store.comments.size()];
      thread.body += "!";
      changes.thread_changed(thread.id);
    });
    server->journal()->wait_durable_blocking(server->commits.load());
    answers.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
  }
  stop = true;
  if (saver.joinable()) saver.join();
  std::sort(answers.begin(), answers.end());
  state.counters["p50_us"] = answers[answers.size() / 2];
  state.counters["p99_us"] = answers[answers.size() * 99 / 100];
  state.counters["checkpoints"] = saves.load();
  server.reset();
  std::filesystem::remove_all(std::filesystem::temp_directory_path() / ("zenip-bench-store-" + std::to_string(::getpid())));
}
BENCHMARK_CAPTURE(BM_CommitAnswer, no_checkpoints, std::nullopt)
    ->Iterations(6000)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_CommitAnswer, checkpoint_every_second, std::chrono::milliseconds(1000))
    ->Iterations(6000)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_CommitAnswer, checkpoints_back_to_back, std::chrono::milliseconds(0))
    ->Iterations(6000)->UseRealTime()->Unit(benchmark::kMicrosecond);

// Replies to conversations, each answered once its journal group is on disk, with no
// full save meanwhile (the journal's size limit out of reach): `one_thread` gives all
// 1,000 replies of 1 KB to one conversation, `spread` one each to 1,000 of them. Twenty
// rounds, each on fresh stores. Counters: the journal's bytes over the replies' own
// JSON, and the answer's p99 over the first 50 replies of each round and over the
// last 50 (microseconds) and the one over the other. Goal: at most 2 bytes a byte, and
// the last replies' p99 within 1.5 times the first's, in both.
//
// An answer is mostly the journal's fdatasync (a few milliseconds here, against some
// tens of microseconds of work), whose time changes with whatever else writes to the
// disk. Taken one after the other, the first 50 replies and the last 50 of a round
// were seconds apart, each window in a spell of the disk's own: the ratio went from
// 0.4 to 1.7 from run to run with nothing changed. So each round has two stores: the
// last replies go to a store whose conversations already hold the replies before them
// (given through the journal, untimed), the first replies to a fresh one, in turns,
// each pair a moment apart on the same disk. A stall of the disk of a few milliseconds
// still falls on one of a pair: twenty rounds give each p99 1,000 answers, so that it
// is the tenth largest, not the fifth, and a few stalls more on one side move it less.
// (Sent at once from two threads, the pair's syncs queue: the one that reaches the disk
// second, the long thread's, whose journal pass compares its 950 earlier replies first,
// waits for both, and its p99 came out 1.4 times the other's every time.)
namespace replies {

constexpr int count = 1000;
constexpr int edge = 50;

struct Replier {
  Replier(const std::filesystem::path& home, bool one_thread) : home(home), one_thread(one_thread) {
    std::filesystem::create_directories(home);
    Store store;
    for (int c = 0; c < count; ++c) {
      model::Comment thread;
      thread.id = "c" + std::to_string(c + 1);
      thread.document_id = "d1";
      thread.body = "Could this paragraph say which version of the tool it needs?";
      thread.created_at = thread.updated_at = at(c);
      store.comments.push_back(std::move(thread));
    }
    store.counters.comment = count;
    server = std::make_shared<ServerState>(home / "state.json", std::move(store), no_features);
    server->start_journal();
    server->saver_running = true;
    start_bytes = server->journal()->size();
  }
  ~Replier() {
    server.reset();
    std::filesystem::remove_all(home);
  }
  // Reply number `r` of the round, answered once on disk: microseconds.
  double reply(int r) {
    model::Reply reply;
    reply.id = "r" + std::to_string(r + 1);
    reply.author = r % 2 ? model::Author::user : model::Author::agent;
    reply.body = std::string(1000, static_cast<char>('a' + r % 26));
    reply.created_at = at(count + r);
    reply_bytes += static_cast<double>(record::to_compact(reply).size());
    const auto start = std::chrono::steady_clock::now();
    commit_state_events(*server, [&](Store& s, ChangeList& changes) {
      auto& thread = s.comments[one_thread ? s.comments.size() - 1 : static_cast<std::size_t>(r)];
      thread.replies.push_back(reply);
      thread.updated_at = reply.created_at;
      thread.revision = static_cast<std::uint64_t>(r);
      thread.status = r % 2 ? model::CommentStatus::open : model::CommentStatus::pending;
      s.counters.reply = static_cast<std::uint64_t>(r + 1);
      // As the server's reply commit does: the thread, and of its replies only the new one.
      changes.replies_changed(thread.id, {});
    });
    server->journal()->wait_durable_blocking(server->commits.load());
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
  }
  double journal_bytes() const { return static_cast<double>(server->journal()->size() - start_bytes); }

  std::filesystem::path home;
  bool one_thread;
  std::shared_ptr<ServerState> server;
  std::uint64_t start_bytes = 0;
  double reply_bytes = 0;
};

}  // namespace replies

void BM_Replies(benchmark::State& state, bool one_thread) {
  constexpr int rounds = 20;
  ::setenv("ZENIP_JOURNAL_LIMIT_MIB", "1000000", 1);
  std::vector<double> first;
  std::vector<double> last;
  double journal_bytes = 0;
  double reply_bytes = 0;
  const auto base = std::filesystem::temp_directory_path() / ("zenip-bench-replies-" + std::to_string(::getpid()));
  for (auto _ : state) {
    for (int round = 0; round < rounds; ++round) {
      replies::Replier late(base / "late", one_thread);
      for (int r = 0; r < replies::count - replies::edge; ++r) late.reply(r);
      replies::Replier early(base / "early", one_thread);
      for (int k = 0; k < replies::edge; ++k) {
        // Turns: which of the pair goes first changes each time.
        const int r_late = replies::count - replies::edge + k;
        if (k % 2 == 0) {
          first.push_back(early.reply(k));
          last.push_back(late.reply(r_late));
        } else {
          last.push_back(late.reply(r_late));
          first.push_back(early.reply(k));
        }
      }
      // The journal's bytes a byte of reply: the late store's, which took all 1,000.
      journal_bytes += late.journal_bytes();
      reply_bytes += late.reply_bytes;
    }
  }
  std::filesystem::remove_all(base);
  auto p99 = [](std::vector<double>& times) {
    std::sort(times.begin(), times.end());
    return times[times.size() * 99 / 100];
  };
  const double first_p99 = p99(first);
  const double last_p99 = p99(last);
  state.counters["bytes_per_reply_byte"] = journal_bytes / reply_bytes;
  state.counters["first_p99_us"] = first_p99;
  state.counters["last_p99_us"] = last_p99;
  state.counters["last_over_first"] = last_p99 / first_p99;
}
BENCHMARK_CAPTURE(BM_Replies, one_thread, true)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Replies, spread, false)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
