#pragma once
// A real server on a temporary home with one session ("work") and one book document
// (d1, a copy of a fixture book), reached over the local socket and over
// HTTP's /api/rpc. The clock is fixed by ZENIP_NOW so stored times and exports repeat.
#include <arpa/inet.h>
#include <signal.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/json.hpp"
#include "support/server_harness.hpp"
#include "support/scoped.hpp"

namespace zenip::testing {

inline constexpr const char* fixed_now = "2026-12-17T09:00:00Z";

class ConversationServer {
 public:
  // `fixture`: the book to copy, under the fixtures folder.
  // `env`: more variables for the server (ZENIP_NOW is always fixed).
  explicit ConversationServer(std::string_view fixture = "documents/book",
                              std::map<std::string, std::string> env = {})
      : env_(std::move(env)) {
    env_.emplace("ZENIP_NOW", fixed_now);
    std::filesystem::create_directories(dir_ / "home");
    std::filesystem::copy(std::filesystem::path(ZENIP_FIXTURES_DIR) / fixture, book(),
                          std::filesystem::copy_options::recursive);
    start();
    call("session.create", json::object{{"name", "work"}, {"cwd", book().string()}});
    call("document.open", json::object{{"path", book().string()}, {"session", "work"}});
  }

  std::filesystem::path home() const { return dir_ / "home"; }
  std::filesystem::path book() const { return dir_ / "book"; }
  const TempDir& dir() const { return dir_; }

  // The server started (again) on the same home; `while_stopped` runs between the
  // stop and the start (to change state.json, say).
  void start(const std::function<void()>& while_stopped = {}) {
    if (client_ && server_) {
      reply("server.stop", nullptr);
      server_->wait_exit();
    }
    client_.reset();
    server_.reset();
    if (while_stopped) while_stopped();
    server_ = std::make_unique<ServerProcess>(home(), env_, std::vector<std::string>{"server", "run", "--port", "0"});
    if (!server_->wait_listening()) throw std::runtime_error("the server did not start: " + server_->log());
    client_ = std::make_unique<LineClient>(LineClient::to(home()));
  }

  // The server killed with SIGKILL, as a crash would end it, then started again on
  // the same home.
  void crash_and_start() {
    client_.reset();
    server_->signal(SIGKILL);
    server_->wait_exit();
    server_.reset();
    server_ = std::make_unique<ServerProcess>(home(), env_, std::vector<std::string>{"server", "run", "--port", "0"});
    if (!server_->wait_listening()) throw std::runtime_error("the server did not start: " + server_->log());
    client_ = std::make_unique<LineClient>(LineClient::to(home()));
  }

  // The whole reply line of a call: `result` or `error`.
  json::value reply(std::string_view method, const json::value& params) { return client_->call(method, params); }
  // The result; a reply with an error fails with its text.
  json::value call(std::string_view method, const json::value& params) {
    json::value answer = reply(method, params);
    const auto* result = answer.as_object().if_contains("result");
    if (result == nullptr) throw std::runtime_error(std::string(method) + ": " + json::to_compact(answer));
    return *result;
  }
  // The error object of a call that must fail.
  json::object error(std::string_view method, const json::value& params) {
    json::value answer = reply(method, params);
    const auto* error = answer.as_object().if_contains("error");
    if (error == nullptr) throw std::runtime_error(std::string(method) + " did not fail: " + json::to_compact(answer));
    return error->as_object();
  }

  // POST /api/rpc with the JSON body; the answer's JSON body.
  json::value rpc(const json::value& body) {
    auto info = json::parse(read_text(home() / "runtime.json"));
    const auto port = static_cast<std::uint16_t>(info.at("port").to_number<std::uint64_t>());
    std::string text = json::to_compact(body);
    std::string request = "POST /api/rpc HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                          "\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: " +
                          std::to_string(text.size()) + "\r\n\r\n" + text;
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      ::close(fd);
      throw std::runtime_error("cannot reach /api/rpc");
    }
    ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    std::string response;
    char buffer[4096];
    for (ssize_t got; (got = ::recv(fd, buffer, sizeof buffer, 0)) > 0;) response.append(buffer, got);
    ::close(fd);
    auto split = response.find("\r\n\r\n");
    if (split == std::string::npos) throw std::runtime_error("no HTTP answer: " + response);
    return json::parse(response.substr(split + 4));
  }

  std::string log() const { return server_ ? server_->log() : std::string(); }

 private:
  std::map<std::string, std::string> env_;
  TempDir dir_;
  std::unique_ptr<ServerProcess> server_;
  std::unique_ptr<LineClient> client_;
};

// A JSON object from key-value pairs, for short parameter literals.
inline json::value params(std::initializer_list<std::pair<std::string_view, json::value>> fields) {
  json::object object;
  for (const auto& [key, value] : fields) object[key] = value;
  return object;
}

inline std::string text_at(const json::value& value, std::string_view key) {
  return std::string(value.as_object().at(key).as_string());
}

}  // namespace zenip::testing
