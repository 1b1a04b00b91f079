#include "support/server_harness.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "core/json.hpp"
#include "core/process.hpp"
#include "core/process_tree.hpp"
#include "server/socket/socket_file.hpp"
#include "support/test_time_limit.hpp"
#include "support/tied_spawn.hpp"
#include "support/eventually.hpp"

namespace zenip::testing {

namespace {

std::string read_whole(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A log file no other process of this test writes: beside the home, `<home>.log` for
// the first process on it, then `<home>.2.log` and so on. A command run against a
// server shares the server's home, and sharing its log would mix the server's lines
// into the command's output (and cut the server's log short).
std::filesystem::path claim_log_path(const std::filesystem::path& home) {
  const std::string stem = (home.parent_path() / home.filename()).string();
  for (int number = 1;; ++number) {
    std::string path = stem + (number == 1 ? std::string() : "." + std::to_string(number)) + ".log";
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
      ::close(fd);
      return path;
    }
    if (errno != EEXIST) throw std::runtime_error("cannot create the log " + path);
  }
}

const std::vector<std::string> server_run{"server", "run"};

}  // namespace

ServerProcess::ServerProcess(std::filesystem::path home, std::map<std::string, std::string> env,
                             std::vector<std::string> args, std::filesystem::path program, Ending ending)
    : home_(std::move(home)), ending_(ending) {
  // Also through a wrapper that runs it (prlimit ... zenip server run).
  server_ = std::search(args.begin(), args.end(), server_run.begin(), server_run.end()) != args.end();
  log_path_ = claim_log_path(home_);
  for (const char* name : {"ZENIP_NOW", "ZENIP_URL"}) env.try_emplace(name, "");
  // A free port of its own: servers of tests running side by side leave 4488 to the test
  // that holds it to show what a server does when it is taken.
  env.try_emplace("ZENIP_PORT", "0");
  env["ZENIP_HOME"] = home_.string();
  env["NO_COLOR"] = "1";
  env.try_emplace("ZENIP_LOG", "debug");
  // Only the app's own tests reach for zenip_app: a server here never starts one.
  env.try_emplace("ZENIP_NO_DESKTOP", "1");
  process::Command command;
  command.argv = {program.string()};
  command.argv.insert(command.argv.end(), args.begin(), args.end());
  for (const auto& word : command.argv) command_line_ += (command_line_.empty() ? "" : " ") + word;
  for (const auto& [name, value] : env) {
    command.env[name] = value.empty() ? std::nullopt : std::optional<std::string>(value);
  }
  try {
    pid_ = spawn_tied(command, log_path_);
  } catch (const std::exception& error) {
    throw std::runtime_error("cannot start " + program.string() + ": " + error.what());
  }
}

ServerProcess::~ServerProcess() {
  if (pid_ <= 0) return;
  if (!server_) {
    if (!status_) {
      ::kill(pid_, SIGKILL);
      int status = 0;
      ::waitpid(pid_, &status, 0);
    }
    return;
  }
  if (!status_) {
    // Stopped as a user stops it; before it has set up its stop, SIGTERM would end it
    // the way it ends any process, so that is waited for first (one found running has).
    if (!adopted_) wait_listening();
    if (!status_) send(SIGTERM);
    reap();
  }
  check_ending();
  if (pidfd_ >= 0) ::close(pidfd_);
}

std::string ServerProcess::ending_fault(int status, bool stuck, bool killed_by_test, Ending ending, bool code_taken) {
  if (stuck) return "did not end within two minutes of being stopped and was killed";
  if (WIFSIGNALED(status)) {
    const int number = WTERMSIG(status);
    if (number == SIGKILL && killed_by_test && ending == Ending::killed_on_purpose) return {};
    std::string failure = "ended by signal " + std::to_string(number) + " (" + ::strsignal(number) + ")";
    if (number == SIGKILL && killed_by_test) failure += ", sent by a test that did not start it with Ending::killed_on_purpose";
    return failure;
  }
  if (WEXITSTATUS(status) != 0 && !code_taken) return "ended with exit code " + std::to_string(WEXITSTATUS(status));
  return {};
}

void ServerProcess::check_ending() {
  std::string failure = ending_fault(*status_, stuck_, killed_by_test_, ending_, code_taken_);
  if (failure.empty() && left_its_files_) {
    failure = "ended without removing its runtime.json, as a server that crashes does (its exit status was not "
              "this test's to take: it was no child of the test binary)";
  }
  if (failure.empty()) return;
  const std::string found = adopted_ ? " (pid " + std::to_string(pid_) + ", started in the background)" : "";
  ADD_FAILURE() << "the server `" << command_line_ << "`" << found << " " << failure << ". Its log:\n" << log();
}

void ServerProcess::expect_ended_well(const std::string& what, int status, const std::string& log) {
  const std::string failure = ending_fault(status, false, false, Ending::clean, false);
  if (failure.empty()) return;
  ADD_FAILURE() << "the server " << what << " " << failure << ". Its log:\n" << log;
}

std::unique_ptr<ServerProcess> ServerProcess::running_on(const std::filesystem::path& home,
                                                         const std::filesystem::path& log, Ending ending) {
  int pid = -1;
  try {
    pid = static_cast<int>(json::parse(read_whole(home / "runtime.json")).at("pid").to_number<std::int64_t>());
  } catch (...) {
    return nullptr;
  }
  if (pid <= 0) return nullptr;
  std::unique_ptr<ServerProcess> server(new ServerProcess());
  server->home_ = home;
  server->log_path_ = log;
  server->ending_ = ending;
  server->server_ = true;
  server->adopted_ = true;
  server->pid_ = pid;
  // Held from here on, so that the signal and the wait reach this process even if its
  // number is taken by another once it ends. None when it has ended already.
  server->pidfd_ = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  std::string words = read_whole("/proc/" + std::to_string(pid) + "/cmdline");
  std::replace(words.begin(), words.end(), '\0', ' ');
  while (!words.empty() && words.back() == ' ') words.pop_back();
  server->command_line_ = words.empty() ? "zenip server run" : words;
  return server;
}

void adopt_background_servers() {
  if (!process::adopt_orphans()) throw std::runtime_error("this system does not let the tests adopt their servers");
}

void stop_background_server(const std::filesystem::path& home, const std::function<void()>& stop) {
  auto server = ServerProcess::running_on(home, home / "zenip-server.log");
  stop();
  if (server) server->wait_stopped();
}

void ServerProcess::wait_stopped() { reap(); }

void ServerProcess::send(int number) {
  if (pidfd_ >= 0) {
    ::syscall(SYS_pidfd_send_signal, pidfd_, number, nullptr, 0);
  } else if (!adopted_) {
    ::kill(pid_, number);
  }
}

bool ServerProcess::wait_listening() {
  bool listening = false;
  eventually([&] {
    listening = log().find("zenip listening on ") != std::string::npos;
    int status = 0;
    if (!listening && !status_ && ::waitpid(pid_, &status, WNOHANG) == pid_) status_ = status;
    return listening || status_.has_value();
  });
  return listening;
}

// Whether the process behind the pidfd `fd` ended within `limit`: the pidfd becomes
// readable when it does, so the wait is for that event, not a poll.
static bool ends_within(int fd, std::chrono::milliseconds limit) {
  pollfd ended{fd, POLLIN, 0};
  int ready = 0;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  do {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    ready = ::poll(&ended, 1, static_cast<int>(std::max<long long>(left.count(), 0)));
  } while (ready < 0 && errno == EINTR);
  return ready > 0;
}

void ServerProcess::reap() {
  if (status_) return;
  // A process that does not end in two minutes hangs: its stacks say where, and it is
  // killed, so that the test fails instead of waiting for good.
  const int fd = pidfd_ >= 0 ? pidfd_ : adopted_ ? -1 : static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
  // No pidfd for one this process started: the wait below has no limit. None for one
  // found running: it has ended already.
  if (fd >= 0 && !ends_within(fd, std::chrono::minutes(2))) {
    std::fprintf(stderr, "`%s` has not ended after two minutes: stuck. Its threads:\n", command_line_.c_str());
    print_threads_of(pid_);
    send(SIGKILL);
    if (adopted_) ends_within(fd, std::chrono::minutes(2));
    stuck_ = true;
  }
  if (fd >= 0 && fd != pidfd_) ::close(fd);
  int status = 0;
  pid_t got = -1;
  while ((got = ::waitpid(pid_, &status, 0)) < 0 && errno == EINTR) {
  }
  if (got < 0 && adopted_) {
    // Not this process's child: its status went to the process that was its parent.
    status = 0;
    try {
      const auto runtime = json::parse(read_whole(home_ / "runtime.json"));
      left_its_files_ = runtime.at("pid").to_number<std::int64_t>() == pid_;
    } catch (...) {
    }
  }
  status_ = status;
}

int ServerProcess::wait_exit() {
  reap();
  code_taken_ = true;
  return WIFEXITED(*status_) ? WEXITSTATUS(*status_) : 128 + WTERMSIG(*status_);
}

void ServerProcess::signal(int number) {
  if (number == SIGKILL) killed_by_test_ = true;
  send(number);
}

std::string ServerProcess::log() const { return read_whole(log_path_); }

LineClient::LineClient(std::uint16_t port) {
  fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    throw std::runtime_error("cannot connect to port " + std::to_string(port));
  }
}

LineClient LineClient::to(const std::filesystem::path& home) {
  auto address = server::socket::read_socket_file(home / "zenip.sock");
  LineClient client(address.port);
  client.send(address.token + "\n");
  return client;
}

LineClient::LineClient(LineClient&& other) noexcept
    : fd_(other.fd_), buffer_(std::move(other.buffer_)), next_id_(other.next_id_) {
  other.fd_ = -1;
}

LineClient::~LineClient() { close(); }

void LineClient::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

void LineClient::close_sending() {
  if (fd_ >= 0) ::shutdown(fd_, SHUT_WR);
}

void LineClient::send(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t wrote = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (wrote <= 0) throw std::runtime_error("the server closed the connection");
    bytes.remove_prefix(static_cast<std::size_t>(wrote));
  }
}

std::optional<std::string> LineClient::read_line(std::chrono::milliseconds limit) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    if (auto feed = buffer_.find('\n'); feed != std::string::npos) {
      std::string line = buffer_.substr(0, feed);
      buffer_.erase(0, feed + 1);
      return line;
    }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return std::nullopt;
    pollfd ready{fd_, POLLIN, 0};
    if (::poll(&ready, 1, static_cast<int>(left.count())) <= 0) return std::nullopt;
    char chunk[65536];
    ssize_t got = ::recv(fd_, chunk, sizeof chunk, 0);
    if (got <= 0) return std::nullopt;
    buffer_.append(chunk, static_cast<std::size_t>(got));
  }
}

bool LineClient::closed_by_server(std::chrono::milliseconds limit) {
  pollfd ready{fd_, POLLIN, 0};
  if (::poll(&ready, 1, static_cast<int>(limit.count())) <= 0) return false;
  char byte = 0;
  return ::recv(fd_, &byte, 1, 0) == 0;
}

json::value LineClient::call(std::string_view method, const json::value& params, std::chrono::milliseconds limit) {
  std::string id = std::to_string(next_id_++);
  json::object request{{"id", id}, {"method", method}};
  if (!params.is_null()) request["params"] = params;
  send(json::to_compact(request) + "\n");
  for (;;) {
    auto line = read_line(limit);
    if (!line) throw std::runtime_error("no reply to " + std::string(method));
    json::value reply = json::parse(*line);
    if (reply.as_object().at("id").as_string() == id) return reply;
  }
}

json::value reply_of(const std::optional<std::string>& line) {
  if (!line) throw std::runtime_error("no reply line");
  return json::parse(*line);
}

}  // namespace zenip::testing
