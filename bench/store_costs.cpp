// What the reads of a large store cost beside the work they need, each beside its
// reference in the same run, on the 25 MB store of bench_store (support/large_store.hpp:
// 10,000 conversations of three replies, 5,000 logged events that each carry one).
//
//   BM_EventsWait/since_0, /5000_back  the answer of `events.wait` from an old cursor
//                        (the log read under the state lock, its conversations as they
//                        are now, the answer written) on the large store, beside the same
//                        call on a store of 100 conversations whose 5,000 events are the
//                        same but name those 100 (`large_ratio`); `lock_p50_ms` and
//                        `lock_max_ms`: the state lock held per call on the large store
//   BM_CommitBesideWaits a small commit while another thread answers waits from cursor 0
//                        on the large store without pause, beside the same commits with
//                        nobody waiting: p50 and max in milliseconds, and the ratio of
//                        the max
//   BM_StartToStatus     a real `zenip server run` (the build's `zenip` beside this
//                        program, or ZENIP_BINARY) on a home holding the large store, from
//                        its start to its first `status` answer on the local socket,
//                        beside reading the same file's bytes into the Store
//                        (BM_StoreLoad of bench_store): `start_ms`, `load_ms`,
//                        `start_ratio` (medians of 5 starts); `empty_start_ms`, a start on
//                        an empty store, for scale
//   BM_CommentList       `comment.list` of the 10,000 conversations as the method answers
//                        it (the threads picked under the lock and written straight to
//                        text) beside the compact writer writing the same records
//   BM_CommentSeen       `comment.seen` of a document holding the 10,000 conversations,
//                        beside `comment.list` of it (`seen_ratio`)
//   BM_LongConversation  `events.wait` from cursor 0 on one conversation of 2,000 replies
//                        whose every reply is in the log: the first answer's bytes and
//                        time beside the conversation's own JSON written once
//                        (`bytes_ratio`, `answer_ratio`), and how many answers it takes to
//                        reach every event from the cursors they give (`answers_for_all`)
//
// Goals: the waits within 2 times the small store, the lock under 5 ms; the start within
// 2 times the load; comment.list within 3 times the writer; the long conversation's
// answer within 20 times its JSON, every event reached.
#include <benchmark/benchmark.h>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/record.hpp"
#include "model/conversations/comment_params.hpp"
#include "model/server/server_results.hpp"
#include "server/conversations/listing.hpp"
#include "server/persist/file.hpp"
#include "server/persist/layout.hpp"
#include "server/state/commit.hpp"
#include "server/state/events.hpp"
#include "server/state/server_state.hpp"
#include "support/large_store.hpp"
#include "support/side_by_side.hpp"

extern char** environ;

namespace {

using namespace zenip;
using namespace zenip::server;
using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

std::unique_ptr<Features, FeaturesDeleter> no_features(const ServerState&) { return {}; }

std::filesystem::path bench_dir() {
  // Never destroyed: the cleanup at exit still names it.
  static const auto* dir = [] {
    char pattern[] = "/tmp/zenip-bench-costs-XXXXXX";
    return new std::filesystem::path(::mkdtemp(pattern));
  }();
  return *dir;
}

std::shared_ptr<ServerState> state_of(Store store, const std::string& name) {
  std::filesystem::create_directories(bench_dir() / name);
  return std::make_shared<ServerState>(bench_dir() / name / "state.json", std::move(store), no_features);
}

// The large store with its log numbered 15,001 to 20,000, as a server's log stands once
// it has dropped older events: "5,000 back" is then a cursor of its own.
Store large_store_later() {
  Store store = bench::large_store();
  for (auto& event : store.events) event.seq += 15000;
  store.cursor += 15000;
  return store;
}

// 100 conversations of the same shape, and the same 5,000 events naming them in turn.
Store small_store_later() {
  Store store = large_store_later();
  store.comments.resize(100);
  std::size_t k = 0;
  for (auto& event : store.events) {
    model::Comment logged = store.comments[k++ % 100];
    model::reduce_for_log(logged);
    event.payload = model::CommentAdded{logged};
  }
  return store;
}

struct Stores {
  std::shared_ptr<ServerState> large = state_of(large_store_later(), "large");
  std::shared_ptr<ServerState> small = state_of(small_store_later(), "small");
};

Stores& stores() {
  static Stores s;
  return s;
}

// An answer of events.wait from the log, as events_page_since makes it: the read under
// the lock (timed), the events made whole after it, then the text.
std::string wait_answer(ServerState& state, std::uint64_t since, double* lock_ms = nullptr) {
  const auto start = Clock::now();
  EventsRead read;
  {
    auto store = state.lock_store();
    read = read_events(*store, since, EventFilter{}, events_answer_budget);
  }
  if (lock_ms != nullptr) *lock_ms = ms_since(start);
  EventsPage page = whole_events(std::move(read));
  const std::uint64_t cursor = page.events.empty() ? since : page.events.back().seq;
  std::string text;
  record::write_compact(text, model::EventsWaitResult{cursor, std::move(page.events), false});
  return text;
}

void BM_EventsWait(benchmark::State& state, std::uint64_t since) {
  Stores& s = stores();
  std::vector<double> locks;
  std::size_t bytes = 0;
  bench::time_side_by_side(state, {{"large", [&] {
                                      double held = 0;
                                      bytes = wait_answer(*s.large, since, &held).size();
                                      locks.push_back(held);
                                    }},
                                   {"small", [&] { benchmark::DoNotOptimize(wait_answer(*s.small, since)); }}});
  std::sort(locks.begin(), locks.end());
  state.counters["lock_p50_ms"] = bench::median_of(locks);
  state.counters["lock_max_ms"] = locks.back();
  state.counters["answer_MB"] = static_cast<double>(bytes) / 1e6;
}
BENCHMARK_CAPTURE(BM_EventsWait, since_0, 0)->Unit(benchmark::kMillisecond)->Iterations(40);
BENCHMARK_CAPTURE(BM_EventsWait, 5000_back, 15000)->Unit(benchmark::kMillisecond)->Iterations(40);

// A commit of one small change: what a request that edits a thread holds the lock for.
double one_commit(ServerState& state, std::size_t k) {
  const auto start = Clock::now();
  commit_state_events(state, [&](Store& store, ChangeList& changes) {
    auto& thread = store.comments[k % store.comments.size()];
    thread.body += "!";
    changes.thread_changed(thread.id);
  });
  return ms_since(start);
}

void BM_CommitBesideWaits(benchmark::State& state) {
  auto server = state_of(large_store_later(), "commits");
  // As with the saver running: a commit wakes it instead of saving the store itself.
  server->saver_running = true;
  constexpr int commits = 400;
  std::vector<double> alone, beside;
  for (auto _ : state) {
    for (int k = 0; k < commits; ++k) alone.push_back(one_commit(*server, static_cast<std::size_t>(k)));
    std::atomic<bool> stop{false};
    std::atomic<int> waits{0};
    std::thread waiter([&] {
      while (!stop) {
        benchmark::DoNotOptimize(wait_answer(*server, 0));
        ++waits;
      }
    });
    for (int k = 0; k < commits; ++k) {
      beside.push_back(one_commit(*server, static_cast<std::size_t>(k)));
      // Spread over the waits: a commit now and then, as requests come.
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    stop = true;
    waiter.join();
    state.counters["waits"] = waits.load();
  }
  std::sort(alone.begin(), alone.end());
  std::sort(beside.begin(), beside.end());
  state.counters["alone_p50_ms"] = bench::median_of(alone);
  state.counters["alone_max_ms"] = alone.back();
  state.counters["beside_p50_ms"] = bench::median_of(beside);
  state.counters["beside_max_ms"] = beside.back();
}
BENCHMARK(BM_CommitBesideWaits)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// One start of a real server on a home holding `state_text` as state.json, up to its
// first `status` answer; the server is stopped after, untimed.
double start_to_status(const std::string& state_text, int run) {
  const std::filesystem::path dir = bench_dir() / ("start-" + std::to_string(run));
  const std::filesystem::path home = dir / "home";
  std::filesystem::create_directories(home);
  persist::write_file_atomically(home / "state.json", state_text);
  std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "zenip";
  if (const char* given = std::getenv("ZENIP_BINARY")) program = given;
  std::vector<std::string> env_text = {"ZENIP_HOME=" + home.string(), "ZENIP_LOG=warn", "ZENIP_PORT=0", "NO_COLOR=1"};
  for (char** e = environ; *e != nullptr; ++e) {
    if (std::strncmp(*e, "ZENIP_", 6) != 0) env_text.emplace_back(*e);
  }
  std::vector<char*> envp;
  for (auto& e : env_text) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string program_text = program.string(), server = "server", run_word = "run";
  char* argv[] = {program_text.data(), server.data(), run_word.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, (dir / "server.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = -1;
  const auto start = Clock::now();
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv, envp.data()) != 0) {
    throw std::runtime_error("cannot start " + program_text);
  }
  posix_spawn_file_actions_destroy(&actions);
  // The socket file is written once the port listens, before the store is read: the
  // connection is taken at once and the status answered once the server serves.
  int port = 0;
  std::string token;
  while (port == 0) {
    std::ifstream in(home / "zenip.sock");
    std::stringstream text;
    text << in.rdbuf();
    const std::string sock = text.str();
    if (!sock.empty() && sock.back() == '\n') {
      std::istringstream fields(sock);
      fields >> port >> token;
      break;
    }
    if (ms_since(start) > 30000) throw std::runtime_error("the server did not start");
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) throw std::runtime_error("connect");
  const std::string request = token + "\n{\"id\":\"1\",\"method\":\"status\"}\n";
  if (::write(fd, request.data(), request.size()) != static_cast<ssize_t>(request.size())) {
    throw std::runtime_error("write");
  }
  std::string answer;
  char buffer[4096];
  while (answer.find('\n') == std::string::npos) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0) throw std::runtime_error("the server closed the connection");
    answer.append(buffer, static_cast<std::size_t>(n));
  }
  const double taken = ms_since(start);
  ::close(fd);
  if (answer.find("\"result\"") == std::string::npos) throw std::runtime_error("status failed: " + answer);
  ::kill(pid, SIGTERM);
  int status = 0;
  ::waitpid(pid, &status, 0);
  std::filesystem::remove_all(dir);
  return taken;
}

void BM_StartToStatus(benchmark::State& state) {
  const std::string text = persist::write_store(bench::large_store());
  const std::string empty = persist::write_store(Store{});
  std::vector<double> starts, loads, ratios, empty_starts;
  int run = 0;
  for (auto _ : state) {
    empty_starts.push_back(start_to_status(empty, run++));
    const double started = start_to_status(text, run++);
    const auto load_start = Clock::now();
    std::optional<Store> loaded = persist::read_current_layout(text);
    if (!loaded) state.SkipWithError("the store was not read from its text");
    benchmark::DoNotOptimize(loaded);
    loaded.reset();
    const double load = ms_since(load_start);
    starts.push_back(started);
    loads.push_back(load);
    ratios.push_back(started / load);
  }
  state.counters["start_ms"] = bench::median_of(starts);
  state.counters["load_ms"] = bench::median_of(loads);
  state.counters["start_ratio"] = bench::median_of(ratios);
  state.counters["empty_start_ms"] = bench::median_of(empty_starts);
  state.counters["state_MB"] = static_cast<double>(text.size()) / 1e6;
}
BENCHMARK(BM_StartToStatus)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_CommentList(benchmark::State& state) {
  Stores& s = stores();
  std::vector<model::Comment> threads = s.large->lock_store()->comments;
  std::size_t bytes = 0;
  bench::time_side_by_side(state, {{"list", [&] {
                                      bytes = comment_list_text(*s.large, {}).size();
                                    }},
                                   {"writer", [&] {
                                      std::string text;
                                      record::write_compact(text, threads);
                                      benchmark::DoNotOptimize(text.data());
                                    }}});
  state.counters["answer_MB"] = static_cast<double>(bytes) / 1e6;
  state.counters["threads"] = static_cast<double>(threads.size());
}
BENCHMARK(BM_CommentList)->Unit(benchmark::kMillisecond)->Iterations(20);

// `comment.seen` of a document holding all 10,000 conversations (the human read the
// whole document: every thread marked, and the agents of their sessions looked at),
// beside `comment.list` of the same document.
void BM_CommentSeen(benchmark::State& state) {
  Store store = bench::large_store();
  for (auto& thread : store.comments) thread.document_id = "d1";
  auto server = state_of(std::move(store), "seen");
  server->saver_running = true;
  model::CommentSeenParams seen;
  seen.document = "d1";
  model::CommentListParams list;
  list.document = "d1";
  std::size_t marked = 0;
  bench::time_side_by_side(state, {{"seen", [&] { marked = handle_comment_seen(*server, seen).size(); }},
                                   {"list", [&] { benchmark::DoNotOptimize(comment_list_text(*server, list)); }}});
  state.counters["marked"] = static_cast<double>(marked);
}
BENCHMARK(BM_CommentSeen)->Unit(benchmark::kMillisecond)->Iterations(10);

// One conversation of 2,000 replies of about 200 bytes, each reply in the log.
Store long_conversation_store() {
  Store store;
  model::Comment thread;
  thread.id = "c1";
  thread.document_id = "d1";
  thread.body = "Shall we go through the review, file by file?";
  thread.created_at = thread.updated_at = bench::at(0);
  for (int r = 0; r < 2000; ++r) {
    model::Reply reply;
    reply.id = "r" + std::to_string(r + 1);
    reply.author = r % 2 ? model::Author::user : model::Author::agent;
    reply.body = "The next file reads well; one question on its error handling [1]. " + std::string(130, 'x');
    reply.created_at = bench::at(r + 1);
    reply.refs = {bench::reference(1)};
    thread.replies.push_back(reply);
    model::Comment logged = thread;
    model::reduce_for_log(logged);
    store.events.push_back(model::Event{static_cast<std::uint64_t>(r + 1), reply.created_at, std::nullopt, "d1",
                                        model::CommentReplied{logged, reply}});
  }
  store.comments.push_back(thread);
  store.cursor = 2000;
  return store;
}

void BM_LongConversation(benchmark::State& state) {
  auto server = state_of(long_conversation_store(), "long");
  const model::Comment thread = server->lock_store()->comments.front();
  std::size_t answer_bytes = 0, thread_bytes = 0;
  bench::time_side_by_side(state, {{"answer", [&] { answer_bytes = wait_answer(*server, 0).size(); }},
                                   {"thread", [&] {
                                      std::string text;
                                      record::write_compact(text, thread);
                                      thread_bytes = text.size();
                                    }}});
  // Every event from the cursors the answers give.
  std::uint64_t cursor = 0;
  std::uint64_t reached = 0;
  int answers = 0;
  for (;;) {
    EventsPage page = events_page_since(*server, cursor, EventFilter{});
    if (page.events.empty()) break;
    ++answers;
    reached += page.events.size();
    cursor = page.events.back().seq;
  }
  if (reached != 2000 || cursor != 2000) state.SkipWithError("an event was not reached");
  state.counters["answer_MB"] = static_cast<double>(answer_bytes) / 1e6;
  state.counters["thread_MB"] = static_cast<double>(thread_bytes) / 1e6;
  state.counters["bytes_ratio"] = static_cast<double>(answer_bytes) / static_cast<double>(thread_bytes);
  state.counters["answers_for_all"] = answers;
}
BENCHMARK(BM_LongConversation)->Unit(benchmark::kMillisecond)->Iterations(20);

// The temporary folder goes with the program.
struct Cleanup {
  ~Cleanup() {
    std::error_code ignored;
    std::filesystem::remove_all(bench_dir(), ignored);
  }
} cleanup;

}  // namespace
