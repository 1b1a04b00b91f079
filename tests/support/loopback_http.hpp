#pragma once
// The one small HTTP/1.1 server on 127.0.0.1 the tests stand remote services up with:
// each connection carries one request (its head, and the body its Content-Length
// announces), kept as it came, then answered by the test's handler, which may stream
// until the client goes. Header-only, so benchmarks can use it too.
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/text.hpp"
#include "loopback_listener.hpp"

namespace zenip::testing {

struct LoopbackRequest {
  std::string head;  // request line and header lines
  std::string body;

  // The request line's target: "/v1/files/AbC123/meta".
  std::string target() const {
    const auto first = head.find(' ');
    if (first == std::string::npos) return {};
    return head.substr(first + 1, head.find(' ', first + 1) - first - 1);
  }
  // The head with ASCII letters in lower case, for finding a header by its name.
  std::string folded_head() const {
    std::string folded = head;
    for (char& c : folded) c = text::ascii_lower(c);
    return folded;
  }
};

// A whole answer: status line, the given header lines (each ending "\r\n"),
// Content-Length, Connection: close, and the body.
inline std::string http_answer(int status, std::string_view headers, std::string_view body) {
  return "HTTP/1.1 " + std::to_string(status) + " Reply\r\n" + std::string(headers) +
         "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + std::string(body);
}

// The connection an answer goes out on.
class LoopbackReply {
 public:
  LoopbackReply(int connection, const std::atomic<bool>& stopping) : connection_(connection), stopping_(stopping) {}
  // Sends all of `bytes`; false once the client is gone.
  bool send(std::string_view bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
      ssize_t n = ::send(connection_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return false;
      sent += std::size_t(n);
    }
    return true;
  }
  // The server is being taken down: a streaming answer ends.
  bool stopping() const { return stopping_; }
  // Returns once the server is stopping: a stand-in that never answers holds its
  // request so.
  void wait_until_stopping() const { stopping_.wait(false); }

 private:
  int connection_;
  const std::atomic<bool>& stopping_;
};

class LoopbackHttp {
 public:
  using Handler = std::function<void(const LoopbackRequest&, LoopbackReply&)>;

  explicit LoopbackHttp(Handler handler) : handler_(std::move(handler)) {
    const auto listener = listen_on_loopback(64);
    listener_ = listener.fd;
    port_ = listener.port;
    acceptor_ = std::thread([this] { accept_loop(); });
  }
  ~LoopbackHttp() {
    stopping_ = true;
    stopping_.notify_all();
    ::shutdown(listener_, SHUT_RDWR);
    acceptor_.join();
    for (auto& worker : workers_) worker.join();
    ::close(listener_);
  }
  LoopbackHttp(const LoopbackHttp&) = delete;
  LoopbackHttp& operator=(const LoopbackHttp&) = delete;

  std::uint16_t port() const { return port_; }
  std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }
  std::vector<LoopbackRequest> requests() {
    std::lock_guard guard(mutex_);
    return requests_;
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
    auto request = read_request(connection);
    if (!request) return;
    {
      std::lock_guard guard(mutex_);
      requests_.push_back(*request);
    }
    LoopbackReply reply(connection, stopping_);
    handler_(*request, reply);
  }

  static std::optional<LoopbackRequest> read_request(int connection) {
    std::string data;
    std::size_t head_end = std::string::npos;
    std::size_t wanted = 0;
    char buffer[4096];
    while (true) {
      if (head_end == std::string::npos && (head_end = data.find("\r\n\r\n")) != std::string::npos) {
        wanted = head_end + 4 + content_length(LoopbackRequest{data.substr(0, head_end), {}}.folded_head());
      }
      if (head_end != std::string::npos && data.size() >= wanted) break;
      ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
      if (n <= 0) return std::nullopt;
      data.append(buffer, std::size_t(n));
    }
    return LoopbackRequest{data.substr(0, head_end), data.substr(head_end + 4)};
  }

  static std::size_t content_length(const std::string& folded_head) {
    auto at = folded_head.find("\r\ncontent-length:");
    if (at == std::string::npos) return 0;
    return std::stoul(folded_head.substr(at + 17));
  }

  Handler handler_;
  int listener_ = -1;
  std::uint16_t port_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread acceptor_;
  std::vector<std::thread> workers_;
  std::mutex mutex_;
  std::vector<LoopbackRequest> requests_;
};

}  // namespace zenip::testing
