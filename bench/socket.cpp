// The local socket of a real `zenip server run` (the build's own program, on a
// temporary home folder): `status` requests per second pipelined on one connection
// and on 16 connections, and the latency of one `status` with no waiter parked beside
// 1,000 parked `events.wait` requests (parked waiters should add nothing).
// BM_CommentAddRoundTrip times one `comment.add` from send to answer (the answer waits
// until the journal holds the comment on disk), beside BM_fdatasync, one append and
// fdatasync of a file in the same home folder.
#include <benchmark/benchmark.h>

#include <fcntl.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/fs.hpp"
#include "support/server_process.hpp"

namespace {

using zenip::bench::ServerProcess;

ServerProcess& server() {
  static ServerProcess running;
  return running;
}

struct Connection : zenip::bench::Connection {
  Connection() : zenip::bench::Connection(server()) {}
};

std::string status_batch(int count) {
  std::string batch;
  for (int i = 0; i < count; ++i) batch += R"({"id":")" + std::to_string(i) + R"(","method":"status"})" "\n";
  return batch;
}

void BM_StatusPipelined(benchmark::State& state) {
  constexpr int batch_size = 1000;
  static const std::string batch = status_batch(batch_size);
  Connection connection;
  for (auto _ : state) {
    connection.send(batch);
    connection.read_lines(batch_size);
  }
  state.SetItemsProcessed(state.iterations() * batch_size);
}
BENCHMARK(BM_StatusPipelined)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_StatusOn16Connections(benchmark::State& state) {
  constexpr int batch_size = 100;
  static const std::string batch = status_batch(batch_size);
  if (state.thread_index() == 0) server();
  Connection connection;
  for (auto _ : state) {
    connection.send(batch);
    connection.read_lines(batch_size);
  }
  state.SetItemsProcessed(state.iterations() * batch_size);
}
BENCHMARK(BM_StatusOn16Connections)->Threads(16)->UseRealTime()->Unit(benchmark::kMillisecond);

// One `status` at a time while `parked` events.wait requests wait on 10 connections.
void BM_StatusLatency(benchmark::State& state) {
  const int parked = static_cast<int>(state.range(0));
  std::vector<std::unique_ptr<Connection>> waiters;
  for (int c = 0; c < 10 && parked > 0; ++c) {
    waiters.push_back(std::make_unique<Connection>());
    std::string waits;
    for (int i = 0; i < parked / 10; ++i) {
      waits += R"({"id":"w)" + std::to_string(i) + R"(","method":"events.wait","params":{"timeout_ms":600000}})" "\n";
    }
    waiters.back()->send(waits);
  }
  Connection connection;
  // Let the waits park before measuring.
  connection.send(status_batch(1));
  connection.read_lines(1);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const std::string one = status_batch(1);
  std::vector<double> micros;
  micros.reserve(1 << 16);
  for (auto _ : state) {
    auto begin = std::chrono::steady_clock::now();
    connection.send(one);
    connection.read_lines(1);
    micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - begin).count());
  }
  zenip::bench::report_percentiles(state, micros);
}
BENCHMARK(BM_StatusLatency)->Arg(0)->Arg(1000)->UseRealTime()->Unit(benchmark::kMicrosecond);

std::string call_line(std::string_view id, std::string_view method, std::string_view params) {
  return std::string(R"({"id":")") + std::string(id) + R"(","method":")" + std::string(method) +
         R"(","params":)" + std::string(params) + "}\n";
}

void BM_CommentAddRoundTrip(benchmark::State& state) {
  const auto book = server().home() / "comment-book";
  std::filesystem::create_directories(book);
  std::ofstream(book / "index.md") << "# A book\n\nA page to talk about.\n";
  Connection connection;
  connection.send(call_line("s", "session.create", R"({"name":"bench"})"));
  connection.read_lines(1);
  connection.send(call_line("d", "document.open", R"({"session":"bench","path":")" + book.string() + R"("})"));
  connection.read_lines(1);
  const std::string add = call_line("c", "comment.add", R"({"document":"d1","body":"A word","author":"user"})");
  std::vector<double> micros;
  micros.reserve(1 << 16);
  for (auto _ : state) {
    auto begin = std::chrono::steady_clock::now();
    connection.send(add);
    connection.read_lines(1);
    micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - begin).count());
  }
  zenip::bench::report_percentiles(state, micros);
}
BENCHMARK(BM_CommentAddRoundTrip)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_fdatasync(benchmark::State& state) {
  const auto path = server().home() / "appended";
  zenip::fs::OwnedFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600));
  const std::string line(400, 'x');
  std::vector<double> micros;
  micros.reserve(1 << 16);
  for (auto _ : state) {
    auto begin = std::chrono::steady_clock::now();
    if (zenip::fs::write_all(fd.get(), line) != 0 || zenip::fs::sync_data(fd.get()) != 0) {
      state.SkipWithError("the append failed");
      break;
    }
    micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - begin).count());
  }
  zenip::bench::report_percentiles(state, micros);
  std::filesystem::remove(path);
}
BENCHMARK(BM_fdatasync)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
