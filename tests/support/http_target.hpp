#pragma once
// A small HTTP/1.1 target on 127.0.0.1 for the request runner's tests: one request per
// connection, answered by the route the test gave for its path, every request kept as
// it came. A route may answer big bodies without holding them (a piece repeated), stop
// after some bytes and stall or close, or never answer at all.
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

#include "eventually.hpp"  // beside this file, as the next: the benchmarks include them too
#include "loopback_http.hpp"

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
  std::optional<std::size_t> cut_after;    // bytes of body sent before the connection closes
  bool silent = false;                    // never answers
};

class HttpTarget {
 public:
  using Route = std::function<TargetReply(const TargetRequest&)>;

  HttpTarget() : server_([this](const LoopbackRequest& raw, LoopbackReply& reply) { serve(parse(raw), reply); }) {}
  HttpTarget(const HttpTarget&) = delete;
  HttpTarget& operator=(const HttpTarget&) = delete;

  // The path's route; the path is compared without its query.
  void route(std::string path, Route answer) {
    std::lock_guard guard(mutex_);
    routes_[std::move(path)] = std::move(answer);
  }
  std::uint16_t port() const { return server_.port(); }
  std::string url(std::string_view path = "/", std::string_view host = "127.0.0.1") const {
    return "http://" + std::string(host) + ":" + std::to_string(server_.port()) + std::string(path);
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
  // The first and the last request to `path`; a test whose request never came fails
  // here instead of reading past an empty list.
  TargetRequest first_to(std::string_view path) { return one_of(requests_to(path), path, true); }
  TargetRequest last_to(std::string_view path) { return one_of(requests_to(path), path, false); }

 private:
  static TargetRequest one_of(std::vector<TargetRequest> found, std::string_view path, bool first) {
    if (found.empty()) throw std::runtime_error("no request reached " + std::string(path));
    return first ? std::move(found.front()) : std::move(found.back());
  }

  static TargetRequest parse(const LoopbackRequest& raw) {
    TargetRequest request;
    const auto lines = text::split_lines(raw.head);
    const std::string_view first = lines.front();
    const auto blank = first.find(' ');
    request.method = first.substr(0, blank);
    request.path = first.substr(blank + 1, first.rfind(' ') - blank - 1);
    for (std::size_t n = 1; n < lines.size(); ++n) {
      std::string line(lines[n]);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      const auto colon = line.find(':');
      std::string name = line.substr(0, colon);
      for (char& c : name) c = text::ascii_lower(c);
      std::string value = line.substr(colon + 1);
      while (!value.empty() && value.front() == ' ') value.erase(0, 1);
      request.headers.emplace_back(std::move(name), std::move(value));
    }
    request.body = raw.body;
    return request;
  }

  void wait_for_stop(const LoopbackReply& reply) {
    eventually([&] { return reply.stopping(); }, std::chrono::hours(1));
  }

  void serve(const TargetRequest& request, LoopbackReply& out) {
    Route route;
    {
      std::lock_guard guard(mutex_);
      requests_.push_back(request);
      auto found = routes_.find(request.path.substr(0, request.path.find('?')));
      if (found != routes_.end()) route = found->second;
    }
    TargetReply reply = route ? route(request) : TargetReply{404, {}, "no route"};
    if (reply.silent) return wait_for_stop(out);
    std::string head = "HTTP/1.1 " + std::to_string(reply.status) + " Whatever\r\n";
    for (const auto& [name, value] : reply.headers) head += name + ": " + value + "\r\n";
    if (reply.announce_length) head += "Content-Length: " + std::to_string(reply.body.size() * reply.repeat) + "\r\n";
    head += "Connection: close\r\n\r\n";
    if (!out.send(head)) return;
    if (request.method == "HEAD") return;
    std::size_t sent = 0;
    for (std::size_t i = 0; i < reply.repeat && !out.stopping(); ++i) {
      std::string_view piece = reply.body;
      if (reply.stall_after && sent + piece.size() > *reply.stall_after) {
        out.send(piece.substr(0, *reply.stall_after - sent));
        return wait_for_stop(out);
      }
      if (reply.cut_after && sent + piece.size() > *reply.cut_after) {
        out.send(piece.substr(0, *reply.cut_after - sent));
        return;
      }
      if (!out.send(piece)) return;
      sent += piece.size();
    }
  }

  std::mutex mutex_;
  std::map<std::string, Route> routes_;
  std::vector<TargetRequest> requests_;
  LoopbackHttp server_;  // last: its threads stop before the routes go
};

}  // namespace zenip::testing
