// Pushes into agents' panes, in process, with the stand-in herdr of
// tests/fakes/herdr-pane (its `agent prompt` appends to a pane file):
// `BM_comment_to_prompt` is the time from a committed human comment to the prompt in
// the pane (the 1.5 s window included) and `BM_urgent_reply_to_prompt` the same for a
// human reply, which skips the window; `BM_direct_prompt` is the reference, the
// stand-in started directly with the same arguments. `BM_notifier_tick_50` is one
// herdr pass of the notifier over 50 agent panes beside `BM_direct_get_50`, 50 direct
// `agent get` runs. Goals: a comment within the window plus 2 direct starts; an urgent
// reply within 2 direct starts; a tick within 50 direct runs plus 10 ms. The stand-in
// is found in `ZENIP_FAKES_DIR`, else in tests/fakes beside the build folder.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "core/process.hpp"
#include "server/async/runtime.hpp"
#include "server/notify/notifier.hpp"
#include "server/pushes/delivery_loop.hpp"
#include "server/state/commit.hpp"
#include "server/state/server_state.hpp"
#include "server/async/signal.hpp"

namespace {

namespace stdfs = std::filesystem;
using namespace zenip;

constexpr int tick_panes = 50;

// The stand-ins of the tests: `ZENIP_FAKES_DIR`, else tests/fakes beside the build
// folder this program lies in.
stdfs::path fakes_dir() {
  if (const char* dir = std::getenv("ZENIP_FAKES_DIR")) return dir;
  return stdfs::read_symlink("/proc/self/exe").parent_path().parent_path() / "tests" / "fakes";
}
const stdfs::path herdr_stand_in = fakes_dir() / "herdr-pane" / "herdr";

// A temporary home with herdr on, a scenario folder, a state with one session whose
// lead sits in w1:p0 and `panes` - 1 delegates in the next panes.
struct Bench {
  explicit Bench(int panes) {
    stdfs::create_directories(home / "scenario");
    ::setenv("ZENIP_HOME", home.c_str(), 1);
    ::setenv("HERDR_SCENARIO", (home / "scenario").c_str(), 1);
    ::unsetenv("HERDR_LOG");
    std::ofstream(home / "config.toml") << "[herdr]\nenabled = true\npath = \"" << herdr_stand_in.string() << "\"\n";
    state = server::new_server_state(home / "state.json");
    server::commit_state_events(*state, [&](server::Store& store, server::ChangeList&) {
      model::Session session;
      session.id = "s1";
      session.name = "work";
      for (int i = 0; i < panes; ++i) {
        const std::string pane = "w1:p" + std::to_string(i);
        std::ofstream(home / "scenario" / (pane + ".status")) << "idle";
        model::Collaborator c;
        c.name = i == 0 ? "lead" : "agent-" + std::to_string(i);
        c.role = i == 0 ? model::Role::lead : model::Role::delegate;
        c.agent.pane = pane;
        c.agent.kind = "codex";
        c.channel = model::Notifier{};
        c.channel->target = pane;
        c.channel->briefed = true;
        session.collaborators.push_back(c);
      }
      store.sessions.push_back(session);
    });
  }
  ~Bench() { stdfs::remove_all(home); }

  std::uintmax_t pane_size() {
    std::error_code ignored;
    auto size = stdfs::file_size(home / "scenario" / "w1:p0.pane", ignored);
    return ignored ? 0 : size;
  }

  stdfs::path home = stdfs::temp_directory_path() / ("zenip-bench-pushes-" + std::to_string(::getpid()));
  std::shared_ptr<server::ServerState> state;
};

model::Comment human_thread(int n) {
  model::Comment c;
  c.id = "c" + std::to_string(n);
  c.document_id = "d1";
  c.session_id = "s1";
  c.body = "Please look at the intro";
  return c;
}

// Commits `payload` and waits until the pane file grows; the elapsed time.
void time_to_prompt(benchmark::State& bench_state, bool urgent) {
  Bench bench(1);
  server::async::Runtime runtime(2, 2);
  server::pushes::start_push_delivery(bench.state, runtime);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the loop subscribes
  int n = 0;
  for (auto _ : bench_state) {
    const auto before = bench.pane_size();
    const auto start = std::chrono::steady_clock::now();
    server::commit_state_events(*bench.state, [&](server::Store&, server::ChangeList& changes) {
      model::Comment thread = human_thread(++n);
      if (urgent) {
        model::Reply reply;
        reply.id = "r" + std::to_string(n);
        reply.body = "and the outro?";
        changes.push("s1", "d1", model::CommentReplied{thread, reply});
      } else {
        changes.push("s1", "d1", model::CommentAdded{thread});
      }
    });
    while (bench.pane_size() == before) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    bench_state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  bench.state->shutdown->notify_all();
  runtime.stop();
}

void BM_comment_to_prompt(benchmark::State& state) { time_to_prompt(state, false); }
BENCHMARK(BM_comment_to_prompt)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_urgent_reply_to_prompt(benchmark::State& state) { time_to_prompt(state, true); }
BENCHMARK(BM_urgent_reply_to_prompt)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

void run_stand_in(const std::vector<std::string>& args) {
  process::Command command;
  command.argv = {herdr_stand_in.string()};
  command.argv.insert(command.argv.end(), args.begin(), args.end());
  process::run(command);
}

void BM_direct_prompt(benchmark::State& state) {
  Bench bench(1);
  for (auto _ : state) run_stand_in({"agent", "prompt", "w1:p0", "zenip \u00B7 work \u00B7 c1 conversation"});
}
BENCHMARK(BM_direct_prompt)->Iterations(10)->Unit(benchmark::kMillisecond);

void BM_notifier_tick_50(benchmark::State& state) {
  Bench bench(tick_panes);
  server::notify::NotifierTicks ticks;
  // The first tick records every status (and saves); the ticks after it are the steady
  // state, herdr's answers unchanged.
  server::notify::ask_herdr_about_panes(*bench.state, ticks);
  for (auto _ : state) server::notify::ask_herdr_about_panes(*bench.state, ticks);
}
BENCHMARK(BM_notifier_tick_50)->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_direct_get_50(benchmark::State& state) {
  Bench bench(tick_panes);
  for (auto _ : state) {
    for (int i = 0; i < tick_panes; ++i) run_stand_in({"agent", "get", "w1:p" + std::to_string(i)});
  }
}
BENCHMARK(BM_direct_get_50)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
