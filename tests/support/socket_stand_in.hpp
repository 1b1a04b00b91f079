#pragma once
// A stand-in for a running server on the local socket: it publishes the socket file
// (its port and `token`, readable by the owner only), takes one connection, keeps the
// token line and the first request, waits `delay` (cut short when the stand-in is
// dropped), and answers that request's id with `result`. Tests see exactly what a
// client sent.
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/json.hpp"
#include "support/loopback_listener.hpp"
#include "support/scoped.hpp"

namespace zenip::testing {

class SocketStandIn {
 public:
  SocketStandIn(const std::filesystem::path& socket_file, const std::string& token, json::value result,
                std::chrono::milliseconds delay = std::chrono::milliseconds(0))
      : result_(std::move(result)), delay_(delay) {
    const auto listener = listen_on_loopback(4);
    listener_ = listener.fd;
    namespace stdfs = std::filesystem;
    stdfs::create_directories(socket_file.parent_path());
    stdfs::permissions(socket_file.parent_path(), stdfs::perms::owner_all);
    write_text(socket_file, std::to_string(listener.port) + " " + token + "\n");
    stdfs::permissions(socket_file, stdfs::perms::owner_read | stdfs::perms::owner_write);
    thread_ = std::thread([this] { serve(); });
  }
  ~SocketStandIn() {
    {
      std::lock_guard hold(mutex_);
      dropped_ = true;
    }
    dropped_signal_.notify_all();
    ::shutdown(listener_, SHUT_RDWR);
    if (thread_.joinable()) thread_.join();
    ::close(listener_);
  }
  SocketStandIn(const SocketStandIn&) = delete;
  SocketStandIn& operator=(const SocketStandIn&) = delete;

  // The lines received so far: the token, then the request.
  std::vector<std::string> lines() {
    std::lock_guard hold(mutex_);
    return lines_;
  }
  // The lines received, once the one connection ended.
  std::vector<std::string> received() {
    if (thread_.joinable()) thread_.join();
    return lines();
  }

 private:
  void serve() {
    pollfd wait{listener_, POLLIN, 0};
    if (::poll(&wait, 1, 120000) != 1) return;  // a guard against a client that never comes
    int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) return;
    std::string buffer;
    char chunk[4096];
    while (std::count(buffer.begin(), buffer.end(), '\n') < 2) {
      ssize_t got = ::recv(connection, chunk, sizeof chunk, 0);
      if (got <= 0) break;
      buffer.append(chunk, static_cast<std::size_t>(got));
    }
    std::vector<std::string> lines;
    for (std::size_t at; (at = buffer.find('\n')) != std::string::npos && lines.size() < 2; buffer.erase(0, at + 1)) {
      lines.push_back(buffer.substr(0, at));
    }
    {
      std::unique_lock hold(mutex_);
      lines_ = lines;
      dropped_signal_.wait_for(hold, delay_, [this] { return dropped_; });
    }
    if (lines.size() == 2) {
      std::string answer =
          json::to_compact(json::object{{"id", json::parse(lines[1]).at("id")}, {"result", result_}}) + "\n";
      ::send(connection, answer.data(), answer.size(), MSG_NOSIGNAL);
    }
    ::close(connection);
  }

  json::value result_;
  std::chrono::milliseconds delay_;
  int listener_ = -1;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable dropped_signal_;
  bool dropped_ = false;
  std::vector<std::string> lines_;
};

}  // namespace zenip::testing
