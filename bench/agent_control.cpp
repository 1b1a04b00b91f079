// `agent.controls` with the agent catalog cached and no herdr run (what the pages ask
// each time they open an agent's controls), beside `session.get` of the same session,
// both in process on a session of 20 attached agents and 1,000 threads; microseconds
// per call. Goal: agent.controls within 2 times session.get.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>

#include "server/control/agent_control.hpp"
#include "server/control/catalog.hpp"
#include "server/features.hpp"
#include "server/sessions/sessions.hpp"
#include "server/state/server_state.hpp"

namespace {

namespace stdfs = std::filesystem;
using namespace zenip;

std::shared_ptr<server::ServerState> session_of_agents() {
  char pattern[] = "/tmp/zenip-bench-XXXXXX";
  const stdfs::path dir = ::mkdtemp(pattern);
  ::setenv("ZENIP_HOME", dir.c_str(), 1);
  auto state = server::new_server_state(dir / "state.json");
  auto store = state->lock_store();
  model::Session session;
  session.id = "s1";
  session.name = "work";
  for (int i = 0; i < 20; ++i) {
    model::Collaborator c;
    c.name = "agent-" + std::to_string(i);
    c.role = i == 0 ? model::Role::lead : model::Role::delegate;
    c.agent.pane = "w1:p" + std::to_string(i);
    c.agent.session = "cc-" + std::to_string(i);  // known: no probe
    model::Notifier channel;
    channel.target = *c.agent.pane;
    c.channel = channel;
    c.color = "#DC2626";
    session.collaborators.push_back(c);
  }
  store->sessions.push_back(session);
  for (int i = 1; i <= 1000; ++i) {
    model::Comment thread;
    thread.id = "c" + std::to_string(i);
    thread.document_id = "d1";
    thread.session_id = "s1";
    thread.body = "A question, number " + std::to_string(i);
    store->comments.push_back(std::move(thread));
  }
  return state;
}

server::ServerState& state() {
  static auto shared = [] {
    auto made = session_of_agents();
    server::control::refresh_catalog(made->features().agent_catalog);  // cached from here on
    return made;
  }();
  return *shared;
}

void BM_AgentControls(benchmark::State& bench) {
  // The probe herdr would be asked is not what is measured: the answer's own work is.
  const server::control::BackgroundProbe no_probe = [](const std::string&, const std::string&) {};
  for (auto _ : bench) benchmark::DoNotOptimize(server::control::agent_controls(state(), "s1", "agent-7", no_probe));
}
BENCHMARK(BM_AgentControls)->Unit(benchmark::kMicrosecond);

void BM_SessionGet(benchmark::State& bench) {
  for (auto _ : bench) benchmark::DoNotOptimize(server::handle_session_get(state(), "s1"));
}
BENCHMARK(BM_SessionGet)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
