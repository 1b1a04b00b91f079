#pragma once
// A real server on a temporary home with one session ("work") and one book document
// (d1, a copy of a fixture book), reached over the local socket and over
// HTTP's /api/rpc. The clock is fixed by ZENIP_NOW so stored times and exports repeat.
// Its bodies are in conversation_server.cpp, made once for every test binary.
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
                              std::map<std::string, std::string> env = {});
  ~ConversationServer();

  std::filesystem::path home() const { return dir_ / "home"; }
  std::filesystem::path book() const { return dir_ / "book"; }
  const TempDir& dir() const { return dir_; }

  // The server started (again) on the same home; `while_stopped` runs between the
  // stop and the start (to change state.json, say).
  void start(const std::function<void()>& while_stopped = {});

  // The server killed with SIGKILL, as a crash would end it, then started again on
  // the same home.
  void crash_and_start();

  // The whole reply line of a call: `result` or `error`.
  json::value reply(std::string_view method, const json::value& params);
  // The result; a reply with an error fails with its text.
  json::value call(std::string_view method, const json::value& params);
  // The error object of a call that must fail.
  json::object error(std::string_view method, const json::value& params);

  // POST /api/rpc with the JSON body; the answer's JSON body.
  json::value rpc(const json::value& body);

  std::string log() const;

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
