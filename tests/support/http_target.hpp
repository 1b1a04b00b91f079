#pragma once
// A small HTTP/1.1 target on 127.0.0.1 for the request runner's tests: one request per
// connection, answered by the route the test gave for its path, every request kept as
// it came. A route may answer big bodies without holding them (a piece repeated), stop
// after some bytes and stall, or never answer at all.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace zenip::testing {

struct TargetRequest {
  std::string method;
  std::string path;  // with its query
  std::vector<std::pair<std::string, std::string>> headers;  // names in lower case
  std::string body;
  // The first header of that name (lower case), or none.
  std::optional<std::string> header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
      if (key == name) return value;
    }
    return std::nullopt;
  }
};

struct TargetReply {
  TargetReply(int status_ = 200, std::vector<std::pair<std::string, std::string>> headers_ = {},
              std::string body_ = {}, std::size_t repeat_ = 1)
      : status(status_), headers(std::move(headers_)), body(std::move(body_)), repeat(repeat_) {}
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  std::size_t repeat = 1;                 // the body is sent this many times
  bool announce_length = true;            // a Content-Length header
  std::optional<std::size_t> stall_after;  // bytes of body sent before the stall
  bool silent = false;                    // never answers
};

class HttpTarget {
 public:
  using Route = std::function<TargetReply(const TargetRequest&)>;

  HttpTarget() {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 64) != 0) {
      throw std::runtime_error("cannot listen on loopback");
    }
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    acceptor_ = std::thread([this] { accept_loop(); });
  }
  ~HttpTarget() {
    stopping_ = true;
    ::shutdown(listener_, SHUT_RDWR);
    acceptor_.join();
    std::vector<std::thread> workers;
    {
      std::lock_guard guard(mutex_);
      workers.swap(workers_);
    }
    for (auto& worker : workers) worker.join();
    ::close(listener_);
  }
  HttpTarget(const HttpTarget&) = delete;
  HttpTarget& operator=(const HttpTarget&) = delete;

  // The path's route; the path is compared without its query.
  void route(std::string path, Route answer) {
    std::lock_guard guard(mutex_);
    routes_[std::move(path)] = std::move(answer);
  }
  std::uint16_t port() const { return port_; }
  std::string url(std::string_view path = "/", std::string_view host = "127.0.0.1") const {
    return "http://" + std::string(host) + ":" + std::to_string(port_) + std::string(path);
  }
  std::vector<TargetRequest> requests() {
    std::lock_guard guard(mutex_);
    return requests_;
  }
  // The requests whose path (without query) is `path`.
  std::vector<TargetRequest> requests_to(std::string_view path) {
    std::vector<TargetRequest> found;
    for (auto& request : requests()) {
      if (request.path.substr(0, request.path.find('?')) == path) found.push_back(request);
    }
    return found;
  }

 private:
  void accept_loop() {
    while (!stopping_) {
      int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (connection < 0) return;
      std::lock_guard guard(mutex_);
      workers_.emplace_back([this, connection] {
        serve(connection);
        ::close(connection);
      });
    }
  }

  static std::string lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
  }

  std::optional<TargetRequest> read_request(int connection) {
    std::string data;
    char buffer[8192];
    std::size_t head_end;
    while ((head_end = data.find("\r\n\r\n")) == std::string::npos) {
      ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
      if (n <= 0) return std::nullopt;
      data.append(buffer, static_cast<std::size_t>(n));
    }
    TargetRequest request;
    std::size_t line_end = data.find("\r\n");
    const std::string first = data.substr(0, line_end);
    const auto blank = first.find(' ');
    request.method = first.substr(0, blank);
    request.path = first.substr(blank + 1, first.rfind(' ') - blank - 1);
    std::size_t at = line_end + 2;
    while (at < head_end) {
      std::size_t end = data.find("\r\n", at);
      const std::string line = data.substr(at, end - at);
      const auto colon = line.find(':');
      std::string value = line.substr(colon + 1);
      while (!value.empty() && value.front() == ' ') value.erase(0, 1);
      request.headers.emplace_back(lower(line.substr(0, colon)), value);
      at = end + 2;
    }
    std::size_t wanted = 0;
    if (auto length = request.header("content-length")) wanted = std::stoul(*length);
    request.body = data.substr(head_end + 4);
    while (request.body.size() < wanted) {
      ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      request.body.append(buffer, static_cast<std::size_t>(n));
    }
    return request;
  }

  bool send_all(int connection, std::string_view bytes) {
    while (!bytes.empty()) {
      ssize_t n = ::send(connection, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (n <= 0) return false;
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
  }

  void wait_for_stop() {
    while (!stopping_) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }

  void serve(int connection) {
    auto request = read_request(connection);
    if (!request) return;
    Route route;
    {
      std::lock_guard guard(mutex_);
      requests_.push_back(*request);
      auto found = routes_.find(request->path.substr(0, request->path.find('?')));
      if (found != routes_.end()) route = found->second;
    }
    TargetReply reply = route ? route(*request) : TargetReply{404, {}, "no route"};
    if (reply.silent) return wait_for_stop();
    std::string head = "HTTP/1.1 " + std::to_string(reply.status) + " Whatever\r\n";
    for (const auto& [name, value] : reply.headers) head += name + ": " + value + "\r\n";
    if (reply.announce_length) head += "Content-Length: " + std::to_string(reply.body.size() * reply.repeat) + "\r\n";
    head += "Connection: close\r\n\r\n";
    if (!send_all(connection, head)) return;
    if (request->method == "HEAD") return;
    std::size_t sent = 0;
    for (std::size_t i = 0; i < reply.repeat && !stopping_; ++i) {
      std::string_view piece = reply.body;
      if (reply.stall_after && sent + piece.size() > *reply.stall_after) {
        piece = piece.substr(0, *reply.stall_after - sent);
        send_all(connection, piece);
        return wait_for_stop();
      }
      if (!send_all(connection, piece)) return;
      sent += piece.size();
    }
  }

  int listener_ = -1;
  std::uint16_t port_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread acceptor_;
  std::mutex mutex_;
  std::vector<std::thread> workers_;
  std::map<std::string, Route> routes_;
  std::vector<TargetRequest> requests_;
};

}  // namespace zenip::testing
