#pragma once
// A real `zenip server run` for the benchmarks that measure the local socket: the
// build's own program (beside the benchmark, or ZENIP_BINARY) on a temporary home
// folder, with its log in server.log there, stopped and removed at the end; and a
// connection to it that has sent the token. Header only: each benchmark is one
// program built from one source file.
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
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace zenip::bench {

inline std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class ServerProcess {
 public:
  // `prepare` runs on the empty home folder before the server starts (to lay down a store).
  explicit ServerProcess(const std::function<void(const std::filesystem::path& home)>& prepare = {}) {
    char pattern[] = "/tmp/zenip-bench-XXXXXX";
    dir_ = ::mkdtemp(pattern);
    std::filesystem::create_directories(home());
    if (prepare) prepare(home());
    std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "zenip";
    if (const char* given = std::getenv("ZENIP_BINARY")) program = given;
    std::vector<std::string> env_text = {"ZENIP_HOME=" + home().string(), "ZENIP_LOG=warn", "NO_COLOR=1"};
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
    for (int i = 0; i < 400; ++i) {
      std::string sock = read_text(home() / "zenip.sock");
      if (!sock.empty() && sock.back() == '\n') {
        std::istringstream fields(sock);
        fields >> port_ >> token_;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    throw std::runtime_error("the server did not start: " + read_text(dir_ / "server.log"));
  }
  ~ServerProcess() {
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  std::filesystem::path home() const { return dir_ / "home"; }
  int port() const { return port_; }
  pid_t pid() const { return pid_; }
  const std::string& token() const { return token_; }

 private:
  std::filesystem::path dir_;
  pid_t pid_ = -1;
  int port_ = 0;
  std::string token_;
};

// One connection to the server's local socket, its token sent.
class Connection {
 public:
  explicit Connection(const ServerProcess& server) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(server.port()));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      throw std::runtime_error("cannot connect");
    }
    int yes = 1;
    ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    send(server.token() + "\n");
  }
  ~Connection() { ::close(fd_); }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  void send(const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
      ssize_t n = ::write(fd_, bytes.data() + sent, bytes.size() - sent);
      if (n <= 0) throw std::runtime_error("write failed");
      sent += static_cast<std::size_t>(n);
    }
  }
  // Reads until `lines` line feeds have come, in large reads (for pipelined answers);
  // what read_line kept counts first.
  void read_lines(std::size_t lines) {
    while (lines > 0 && !pending_.empty()) {
      const auto feed = pending_.find('\n');
      if (feed == std::string::npos) {
        pending_.clear();
        break;
      }
      pending_.erase(0, feed + 1);
      --lines;
    }
    while (lines > 0) {
      ssize_t n = ::read(fd_, buffer_.data(), buffer_.size());
      if (n <= 0) throw std::runtime_error("the server closed the connection");
      lines -= static_cast<std::size_t>(std::count(buffer_.data(), buffer_.data() + n, '\n'));
    }
  }
  // One answer line, in large reads; what comes after its line feed is kept for the
  // next read_line (a byte at a time, a long answer cost the reader a system call per
  // byte, which the round trips then counted).
  std::string read_line() {
    for (std::size_t searched = 0;;) {
      if (const auto feed = pending_.find('\n', searched); feed != std::string::npos) {
        std::string line = pending_.substr(0, feed);
        pending_.erase(0, feed + 1);
        return line;
      }
      searched = pending_.size();
      ssize_t n = ::read(fd_, buffer_.data(), buffer_.size());
      if (n <= 0) throw std::runtime_error("the server closed the connection");
      pending_.append(buffer_.data(), static_cast<std::size_t>(n));
    }
  }

 private:
  int fd_ = -1;
  std::vector<char> buffer_ = std::vector<char>(1 << 16);
  std::string pending_;  // bytes read past the last line read_line gave
};

// The p50 and p99 of round trips in microseconds, as the benchmark's counters.
inline void report_percentiles(benchmark::State& state, std::vector<double>& micros) {
  std::sort(micros.begin(), micros.end());
  if (micros.empty()) return;
  state.counters["p50_us"] = micros[micros.size() / 2];
  state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
}

}  // namespace zenip::bench
