// Agent hook reports against a real `zenip server run` (the build's own program) on a
// temporary home holding one session of 20 attached agents and 10,000 threads:
// `BM_HookToolUsed` is one `agent.hook` "tool-used" round trip (what every tool use of
// an agent sends), beside `BM_Status`, one `status` round trip on the same socket
// (p50 and p99 in microseconds); `saves` counts the writes of state.json during the
// hook run (goal: none). `BM_HookInProcess` is the same report on an in-process state
// of the same size: the whole report, both of its lock phases included, so it bounds
// the time the state lock is held per report (p50 and p99 in microseconds).
// `BM_QueueMove` is one `queue.move` round trip on the same kind of connection, an
// agent joining and leaving the queue `merge` behind its first in turns (each a change,
// its events and a saver wake); goal: p99 at most 2× `status`'s.
#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "core/json.hpp"
#include "server/agent_feature/agent_hooks.hpp"
#include "server/state/commit.hpp"
#include "server/state/server_state.hpp"
#include "server/persist/file.hpp"
#include "server/persist/layout.hpp"
#include "support/server_process.hpp"


namespace {

namespace stdfs = std::filesystem;
using namespace zenip;

constexpr int agent_count = 20;
constexpr int thread_count = 10000;

// One session with `agent_count` agents in panes w1:p0.. and `thread_count` threads.
server::Store big_store(const stdfs::path& book) {
  server::Store store;
  model::Session session;
  session.id = "s1";
  session.name = "work";
  for (int i = 0; i < agent_count; ++i) {
    model::Collaborator c;
    c.name = "agent-" + std::to_string(i);
    c.role = i == 0 ? model::Role::lead : model::Role::delegate;
    c.agent.pane = "w1:p" + std::to_string(i);
    model::Notifier channel;
    channel.target = *c.agent.pane;
    c.channel = channel;
    c.color = "#DC2626";
    session.collaborators.push_back(c);
  }
  store.sessions.push_back(session);
  model::Document document;
  document.id = "d1";
  document.path = book;  // never made: nothing on disk changes under it
  document.title = "Book";
  document.format = "book";
  document.session_id = "s1";
  store.documents.push_back(document);
  for (int i = 1; i <= thread_count; ++i) {
    model::Comment thread;
    thread.id = "c" + std::to_string(i);
    thread.document_id = "d1";
    thread.session_id = "s1";
    thread.body = "A question about the intro, number " + std::to_string(i);
    store.comments.push_back(std::move(thread));
  }
  store.counters.session = 1;
  store.counters.document = 1;
  store.counters.comment = thread_count;
  return store;
}

// The server, started on a home holding the big store.
class Server : public zenip::bench::ServerProcess {
 public:
  Server()
      : ServerProcess([](const stdfs::path& home) {
          server::persist::write_file_atomically(home / "state.json",
                                                 server::persist::write_store(big_store(home.parent_path() / "book")));
        }) {}
  stdfs::path state_file() const { return home() / "state.json"; }
};

Server& server() {
  static Server running;
  return running;
}

struct Connection : zenip::bench::Connection {
  Connection() : zenip::bench::Connection(server()) {}
};

std::int64_t modified_ns(const stdfs::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return 0;
  return info.st_mtim.tv_sec * 1'000'000'000LL + info.st_mtim.tv_nsec;
}

using zenip::bench::report_percentiles;

// One request at a time on one connection; round trip per request.
void round_trips(benchmark::State& state, const std::string& request) {
  Connection connection;
  connection.send(request);
  std::string first = connection.read_line();
  if (first.find("\"error\"") != std::string::npos) state.SkipWithError(first.c_str());
  std::vector<double> micros;
  micros.reserve(1 << 16);
  for (auto _ : state) {
    auto begin = std::chrono::steady_clock::now();
    connection.send(request);
    connection.read_line();
    micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - begin).count());
  }
  report_percentiles(state, micros);
}

void BM_Status(benchmark::State& state) { round_trips(state, R"({"id":"1","method":"status"})" "\n"); }
BENCHMARK(BM_Status)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_QueueMove(benchmark::State& state) {
  const std::string join = R"({"id":"1","method":"queue.move","params":{"name":"merge","action":"join",)"
                           R"("caller":{"pane":"w1:p3"}}})" "\n";
  const std::string leave = R"({"id":"1","method":"queue.move","params":{"name":"merge","action":"leave",)"
                            R"("caller":{"pane":"w1:p3"}}})" "\n";
  Connection connection;
  // agent-0 stands first for the whole run: agent-3 joining and leaving behind it never
  // becomes first, so no push goes to its pane, which has no terminal here (a pane that
  // cannot be reached loses its agent after a few failed pushes).
  connection.send(R"({"id":"1","method":"queue.move","params":{"name":"merge","action":"join",)"
                  R"("caller":{"pane":"w1:p0"}}})" "\n");
  if (std::string first = connection.read_line(); first.find("\"error\"") != std::string::npos) {
    state.SkipWithError(first.c_str());
    return;
  }
  std::vector<double> micros;
  micros.reserve(1 << 16);
  bool joined = false;
  for (auto _ : state) {
    auto begin = std::chrono::steady_clock::now();
    connection.send(joined ? leave : join);
    std::string answer = connection.read_line();
    micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - begin).count());
    if (answer.find("\"error\"") != std::string::npos) {
      state.SkipWithError(answer.c_str());
      break;
    }
    joined = !joined;
  }
  report_percentiles(state, micros);
}
BENCHMARK(BM_QueueMove)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_HookToolUsed(benchmark::State& state) {
  const stdfs::path file = server().state_file();
  // The server may still write what it brought up to date at start: wait until the
  // file has been quiet for two seconds before watching it.
  std::int64_t before = modified_ns(file);
  for (int quiet = 0, polls = 0; quiet < 10 && polls < 150; ++polls) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const std::int64_t now = modified_ns(file);
    quiet = now == before ? quiet + 1 : 0;
    before = now;
  }
  round_trips(state, R"({"id":"1","method":"agent.hook","params":{"event":"tool-used",)"
                     R"("input":{"tool_name":"Bash","session_id":"abc"},"caller":{"pane":"w1:p7"}}})" "\n");
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // past the saver's period
  state.counters["saves"] = modified_ns(file) == before ? 0 : 1;
}
BENCHMARK(BM_HookToolUsed)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_HookInProcess(benchmark::State& state) {
  char pattern[] = "/tmp/zenip-bench-XXXXXX";
  const stdfs::path dir = ::mkdtemp(pattern);
  ::setenv("ZENIP_HOME", dir.c_str(), 1);
  auto shared = server::new_server_state(dir / "state.json");
  {
    auto store = shared->lock_store();
    *store = big_store(dir / "book");
  }
  model::AgentIdentity caller;
  caller.pane = "w1:p7";
  std::vector<double> micros;
  micros.reserve(1 << 16);
  for (auto _ : state) {
    auto begin = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(server::handle_agent_hook(*shared, caller, "Bash"));
    micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - begin).count());
  }
  report_percentiles(state, micros);
  state.counters["saved"] = stdfs::exists(dir / "state.json") ? 1 : 0;
  std::error_code ignored;
  stdfs::remove_all(dir, ignored);
}
BENCHMARK(BM_HookInProcess)->Unit(benchmark::kMicrosecond);

}  // namespace
