// The local socket of a real `zenip server run` (the build's own program, on a
// temporary home folder): `status` requests per second pipelined on one connection
// and on 16 connections, and the latency of one `status` with no waiter parked beside
// 1,000 parked `events.wait` requests (parked waiters should add nothing).
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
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

extern char** environ;

namespace {

std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class Server {
 public:
  Server() {
    char pattern[] = "/tmp/zenip-bench-XXXXXX";
    dir_ = ::mkdtemp(pattern);
    std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "zenip";
    if (const char* given = std::getenv("ZENIP_BINARY")) program = given;
    std::string home = "ZENIP_HOME=" + (dir_ / "home").string();
    std::vector<std::string> env_text = {home, "ZENIP_LOG=warn", "NO_COLOR=1"};
    for (char** e = environ; *e != nullptr; ++e) {
      if (std::strncmp(*e, "ZENIP_", 6) != 0) env_text.emplace_back(*e);
    }
    std::vector<char*> envp;
    for (auto& e : env_text) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string program_text = program.string(), server = "server", run = "run";
    char* argv[] = {program_text.data(), server.data(), run.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, (dir_ / "server.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv, envp.data()) != 0) {
      throw std::runtime_error("cannot start " + program_text);
    }
    posix_spawn_file_actions_destroy(&actions);
    for (int i = 0; i < 200; ++i) {
      std::string sock = read_text(dir_ / "home" / "zenip.sock");
      if (!sock.empty() && sock.back() == '\n') {
        std::istringstream fields(sock);
        fields >> port_ >> token_;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    throw std::runtime_error("the server did not start: " + read_text(dir_ / "server.log"));
  }
  ~Server() {
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  int port() const { return port_; }
  const std::string& token() const { return token_; }

 private:
  std::filesystem::path dir_;
  pid_t pid_ = -1;
  int port_ = 0;
  std::string token_;
};

Server& server() {
  static Server running;
  return running;
}

class Connection {
 public:
  Connection() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(server().port()));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      throw std::runtime_error("cannot connect");
    }
    int yes = 1;
    ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    send(server().token() + "\n");
  }
  ~Connection() { ::close(fd_); }
  void send(const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
      ssize_t n = ::write(fd_, bytes.data() + sent, bytes.size() - sent);
      if (n <= 0) throw std::runtime_error("write failed");
      sent += static_cast<std::size_t>(n);
    }
  }
  // Reads until `lines` line feeds have come.
  void read_lines(std::size_t lines) {
    while (lines > 0) {
      ssize_t n = ::read(fd_, buffer_, sizeof buffer_);
      if (n <= 0) throw std::runtime_error("the server closed the connection");
      lines -= static_cast<std::size_t>(std::count(buffer_, buffer_ + n, '\n'));
    }
  }

 private:
  int fd_ = -1;
  char buffer_[1 << 16];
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
  std::sort(micros.begin(), micros.end());
  if (!micros.empty()) {
    state.counters["p50_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
  }
}
BENCHMARK(BM_StatusLatency)->Arg(0)->Arg(1000)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
