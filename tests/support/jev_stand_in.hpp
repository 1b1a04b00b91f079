#pragma once
// A stand-in for the Jev service on 127.0.0.1: it keeps every request as it came
// (head with the bearer header, body) and answers each with what the test's reply
// function gives for it (status and body), so a test can play scores per rule, 401s,
// non-JSON and "{}".
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace zenip::testing {

struct JevRequest {
  std::string head;  // request line and header lines
  std::string body;
};

class JevStandIn {
 public:
  using Reply = std::function<std::pair<int, std::string>(const JevRequest&)>;

  explicit JevStandIn(Reply reply) : reply_(std::move(reply)) {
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
  ~JevStandIn() {
    ::shutdown(listener_, SHUT_RDWR);
    thread_.join();
    ::close(listener_);
  }
  JevStandIn(const JevStandIn&) = delete;
  JevStandIn& operator=(const JevStandIn&) = delete;

  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/v1/systemone"; }
  std::vector<JevRequest> requests() {
    std::lock_guard guard(mutex_);
    return requests_;
  }

  // The JSON body of answers with the number under each question's "noul".
  static std::string scores(const std::vector<std::pair<std::string, std::string>>& numbers) {
    std::string body = "{\"answers\":{";
    for (std::size_t i = 0; i < numbers.size(); ++i) {
      if (i > 0) body += ',';
      body += "\"" + numbers[i].first + "\":{\"noul\":" + numbers[i].second + "}";
    }
    return body + "}}";
  }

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
    std::size_t head_end = std::string::npos;
    std::size_t wanted = 0;
    char buffer[4096];
    while (true) {
      if (head_end == std::string::npos && (head_end = data.find("\r\n\r\n")) != std::string::npos) {
        wanted = head_end + 4 + content_length(data.substr(0, head_end));
      }
      if (head_end != std::string::npos && data.size() >= wanted) break;
      ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
      if (n <= 0) return;
      data.append(buffer, std::size_t(n));
    }
    JevRequest request{data.substr(0, head_end), data.substr(head_end + 4)};
    {
      std::lock_guard guard(mutex_);
      requests_.push_back(request);
    }
    auto [status, body] = reply_(request);
    std::string reply = "HTTP/1.1 " + std::to_string(status) + " Reply\r\nContent-Type: application/json\r\n" +
                        "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    ::send(connection, reply.data(), reply.size(), MSG_NOSIGNAL);
  }

  static std::size_t content_length(const std::string& head) {
    std::string lower;
    for (char c : head) lower += char(std::tolower(static_cast<unsigned char>(c)));
    auto at = lower.find("\r\ncontent-length:");
    if (at == std::string::npos) return 0;
    return std::stoul(head.substr(at + 17));
  }

  Reply reply_;
  int listener_ = -1;
  std::uint16_t port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::vector<JevRequest> requests_;
};

}  // namespace zenip::testing
