// The local socket of a real `zenip server run` (the build's own program, on a
// temporary home folder): `status` requests per second pipelined on one connection
// and on 16 connections, and the latency of one `status` with no waiter parked beside
// 1,000 parked `events.wait` requests (parked waiters should add nothing).
// BM_CommentAddRoundTrip times one `comment.add` from send to answer (the answer waits
// until the journal holds the comment on disk), beside BM_fdatasync, one append and
// fdatasync of a file in the same home folder.
// BM_UnfinishedLines: eight connections each send 60 MB of a request line without its
// line end, on a server of their own; the server's resident memory before (the
// reference), at its highest while they send, and once they closed. Goals: under
// 256 MiB while they send, under 100 MiB after.
#include <benchmark/benchmark.h>

#include <fcntl.h>

#include <algorithm>
#include <atomic>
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

std::size_t resident_kib(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stoul(line.substr(6));
  }
  return 0;
}

void BM_UnfinishedLines(benchmark::State& state) {
  for (auto _ : state) {
    ServerProcess own;
    const std::size_t before = resident_kib(own.pid());
    std::atomic<bool> sending{true};
    std::atomic<std::size_t> highest{before};
    std::thread sampler([&] {
      while (sending) {
        highest = std::max(highest.load(), resident_kib(own.pid()));
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    });
    {
      std::vector<std::unique_ptr<zenip::bench::Connection>> connections;
      std::vector<std::thread> senders;
      for (int i = 0; i < 8; ++i) {
        connections.push_back(std::make_unique<zenip::bench::Connection>(own));
        senders.emplace_back([&connection = *connections.back()] {
          static const std::string start = "{\"id\":\"1\",\"method\":\"status\",\"params\":{\"x\":\"";
          const std::string piece(1 << 20, 'x');
          try {
            connection.send(start);
            for (int mb = 0; mb < 60; ++mb) connection.send(piece);
          } catch (const std::exception&) {
            // refused past the bound over all connections: the server closed it
          }
        });
      }
      for (auto& sender : senders) sender.join();
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    sending = false;
    sampler.join();
    // Closed: the memory goes back once the server had a quiet moment.
    std::size_t after = resident_kib(own.pid());
    for (int i = 0; i < 100 && after * 1024 >= (std::size_t{100} << 20); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      after = resident_kib(own.pid());
    }
    state.counters["MB_before"] = static_cast<double>(before) / 1024;
    state.counters["MB_highest"] = static_cast<double>(highest.load()) / 1024;
    state.counters["MB_after_close"] = static_cast<double>(after) / 1024;
  }
}
BENCHMARK(BM_UnfinishedLines)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
