#pragma once
// A stand-in for Figma's REST API on 127.0.0.1: one request per connection, answered
// by path and by the header form the token came in. It serves the fixture file
// AbC123 to the Bearer form only (the other form gets 403 "Invalid token"), with 81
// text styles, and a few keys that fail: Deny1 (401), Gone1 (404), Empty1 (an empty
// 200), NoMeta1 (variables answered, meta 404).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/fs.hpp"
#include "core/json.hpp"
#include "figma_fixture.hpp"

namespace zenip::figma::testing {

struct SeenRequest {
  std::string target;  // "/v1/files/..."
  bool bearer = false;
};

class FigmaApiServer {
 public:
  FigmaApiServer() {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener_, 16) != 0) {
      throw std::runtime_error("cannot listen on loopback");
    }
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  ~FigmaApiServer() {
    ::shutdown(listener_, SHUT_RDWR);
    thread_.join();
    ::close(listener_);
  }
  // What stands for "https://api.figma.com".
  std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }
  std::vector<SeenRequest> seen() {
    std::lock_guard guard(mutex_);
    return seen_;
  }

  static constexpr int text_styles = 81;

 private:
  void serve() {
    while (true) {
      int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (connection < 0) return;
      answer(connection);
      ::close(connection);
    }
  }

  void answer(int connection) {
    std::string data;
    char buffer[4096];
    while (data.find("\r\n\r\n") == std::string::npos) {
      ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
      if (n <= 0) return;
      data.append(buffer, std::size_t(n));
    }
    const std::string head = data.substr(0, data.find("\r\n\r\n"));
    const auto first_space = head.find(' ');
    const std::string target = head.substr(first_space + 1, head.find(' ', first_space + 1) - first_space - 1);
    std::string lower;
    for (char c : head) lower += char(std::tolower(static_cast<unsigned char>(c)));
    const bool bearer = lower.find("\r\nauthorization: bearer figd-secret") != std::string::npos;
    const bool plain = lower.find("\r\nx-figma-token: figd-secret") != std::string::npos;
    {
      std::lock_guard guard(mutex_);
      seen_.push_back({target, bearer});
    }
    auto [status, body] = route(target, bearer, plain);
    std::string reply = "HTTP/1.1 " + std::to_string(status) + " Reply\r\nContent-Type: application/json\r\n"
                        "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    ::send(connection, reply.data(), reply.size(), MSG_NOSIGNAL);
  }

  static std::pair<int, std::string> route(const std::string& target, bool bearer, bool plain) {
    if (!bearer && !plain) return {403, R"({"status":403,"err":"Invalid token"})"};
    if (target.starts_with("/v1/files/Deny1/")) return {401, "{\"status\":401,\"err\":\"Unauthorized\"}\nmore"};
    if (target.starts_with("/v1/files/Gone1/")) return {404, R"({"status":404,"err":"Not found"})"};
    if (target.starts_with("/v1/files/Empty1/")) return {200, ""};
    if (target == "/v1/files/NoMeta1/variables/local") return {200, R"({"meta":{}})"};
    if (target == "/v1/files/NoMeta1/meta") return {404, "no"};
    if (target == "/v1/files/NoMeta1/styles") return {200, R"({"meta":{"styles":[]}})"};
    if (!target.starts_with("/v1/files/AbC123/")) return {404, R"({"status":404,"err":"Not found"})"};
    if (!bearer) return {403, R"({"status":403,"err":"Invalid token"})"};
    const std::string rest = target.substr(std::string("/v1/files/AbC123").size());
    if (rest == "/variables/local") return {200, fs::read_file(figma_fixtures / "pulled" / "AbC123" / "variables.json")};
    if (rest == "/meta") return {200, R"({"file":{"name":"Kit \"One\""}})"};
    if (rest == "/styles") return {200, styles_answer()};
    if (rest.starts_with("/nodes?ids=")) return {200, nodes_answer(rest.substr(11))};
    return {404, "{}"};
  }

  static std::string node_id(int n) { return "10:" + std::to_string(n); }

  static std::string styles_answer() {
    json::array styles;
    styles.push_back(json::object{{"style_type", "FILL"}, {"node_id", "9:9"}, {"name", "Red"}});
    for (int n = 0; n < text_styles; ++n) {
      styles.push_back(json::object{{"style_type", "TEXT"}, {"node_id", node_id(n)}, {"name", "Style " + std::to_string(n % 40)}});
    }
    return json::to_compact(json::object{{"meta", json::object{{"styles", styles}}}});
  }

  static std::string nodes_answer(const std::string& ids) {
    json::object nodes;
    std::size_t start = 0;
    while (start <= ids.size()) {
      const auto comma = ids.find(',', start);
      const std::string id = ids.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
      nodes[id] = json::object{
          {"document",
           json::object{{"style", json::object{{"fontFamily", "Inter"},
                                               {"fontWeight", 400},
                                               {"fontSize", 16},
                                               {"lineHeightUnit", "PIXELS"},
                                               {"lineHeightPx", 23.99999},
                                               {"letterSpacing", -0.4800000190734863}}},
                        {"boundVariables",
                         json::object{{"fontSize", json::array{json::object{{"id", "V:5"}}}},
                                      {"fontFamily", json::object{{"id", "Elsewhere:1"}}}}}}}};
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
    return json::to_compact(json::object{{"nodes", nodes}});
  }

  int listener_ = -1;
  std::uint16_t port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::vector<SeenRequest> seen_;
};

}  // namespace zenip::figma::testing
