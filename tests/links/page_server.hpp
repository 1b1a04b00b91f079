#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for the preview fetches: each request path is
// answered by the test's handler with a whole response, or, for "/endless", with a
// body that never ends until the client goes. Every path asked is recorded.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace zenip::links::testing {

inline std::string http_answer(int status, std::string_view headers, std::string_view body) {
  return "HTTP/1.1 " + std::to_string(status) + " X\r\n" + std::string(headers) +
         "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + std::string(body);
}

class PageServer {
 public:
  using Handler = std::function<std::string(const std::string& path)>;

  explicit PageServer(Handler handler) : handler_(std::move(handler)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener_, 64) != 0) {
      throw std::runtime_error("cannot listen on loopback");
    }
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    acceptor_ = std::thread([this] { accept_loop(); });
  }
  ~PageServer() {
    stopping_ = true;
    ::shutdown(listener_, SHUT_RDWR);
    acceptor_.join();
    for (auto& worker : workers_) worker.join();
    ::close(listener_);
  }

  std::uint16_t port() const { return port_; }
  std::vector<std::string> paths() {
    std::lock_guard guard(mutex_);
    return paths_;
  }
  std::vector<std::string> heads() {
    std::lock_guard guard(mutex_);
    return heads_;
  }

 private:
  void accept_loop() {
    while (!stopping_) {
      int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (connection < 0) return;
      workers_.emplace_back([this, connection] {
        serve(connection);
        ::close(connection);
      });
    }
  }

  void serve(int connection) {
    std::string data;
    char buffer[4096];
    while (data.find("\r\n\r\n") == std::string::npos) {
      ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
      if (n <= 0) return;
      data.append(buffer, std::size_t(n));
    }
    auto first_space = data.find(' ');
    auto second_space = data.find(' ', first_space + 1);
    std::string path = data.substr(first_space + 1, second_space - first_space - 1);
    {
      std::lock_guard guard(mutex_);
      paths_.push_back(path);
      heads_.push_back(data.substr(0, data.find("\r\n\r\n")));
    }
    if (path == "/endless") {
      std::string head = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\n\r\n";
      ::send(connection, head.data(), head.size(), MSG_NOSIGNAL);
      std::string chunk(65536, 'x');
      while (!stopping_ && ::send(connection, chunk.data(), chunk.size(), MSG_NOSIGNAL) > 0) {
      }
      return;
    }
    std::string answer = handler_(path);
    std::size_t sent = 0;
    while (sent < answer.size()) {
      ssize_t n = ::send(connection, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return;
      sent += std::size_t(n);
    }
  }

  Handler handler_;
  int listener_ = -1;
  std::uint16_t port_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread acceptor_;
  std::vector<std::thread> workers_;
  std::mutex mutex_;
  std::vector<std::string> paths_;
  std::vector<std::string> heads_;
};

}  // namespace zenip::links::testing
