#pragma once
// The command line's side of the local request protocol: one loopback TCP connection
// to the server named by the socket file, the token line first, then one request at a
// time, each a line of compact JSON answered by a line with the same id.
//
// Everything here blocks the calling thread: a command sends its requests one after
// another and waits as long as the server takes (`wait` relies on that), so there is
// nothing for an asynchronous runtime to overlap.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/json.hpp"
#include "model/decoded/decoded.hpp"

namespace zenip::client {

// One open connection; closed when destroyed. Ids run "1", "2", ... per connection.
class ServerConnection {
 public:
  // Takes over a connected stream socket whose token line has been sent.
  explicit ServerConnection(int fd);
  ServerConnection(ServerConnection&& other) noexcept;
  ServerConnection& operator=(ServerConnection&& other) noexcept;
  ServerConnection(const ServerConnection&) = delete;
  ServerConnection& operator=(const ServerConnection&) = delete;
  ~ServerConnection();

  // The next id: the counter is increased first, so the first is "1".
  std::string next_id();
  // Writes all of `bytes`; fails with the system's text.
  void write_all(std::string_view bytes);
  // The next line without its "\n" (and a "\r" before it), or none at the end of the
  // stream; the last line counts even without "\n". Fails with the system's text, or
  // with "stream did not contain valid UTF-8" for a line that is not UTF-8.
  std::optional<std::string> read_line();
  // A limit on each send and receive from now on (none: wait as long as it takes). A
  // receive that waits longer fails with the system's text.
  void set_timeout(std::optional<std::chrono::milliseconds> limit);

 private:
  int fd_ = -1;
  std::uint64_t next_id_ = 0;
  std::string buffer_;  // read but not yet handed out
  bool ended_ = false;
};

// Connects to the server the socket file names; never starts one. Fails with
// "connecting to <socket file>: <cause>" (or "HOME is not set").
ServerConnection connect_server();

// As connect_server, but when none answers starts a server in the background and tries
// again (retry_delay before each try, start_tries tries). Fails with the background
// start's error, or "could not reach a zenip server, see <zenip-server.log>"; a socket
// file that is not trusted (untrusted_socket_file) fails with "connecting to <path>:
// <why>" and starts nothing.
ServerConnection connect_or_start_server();

// The schedule of the tries after a background start.
inline constexpr unsigned start_tries = 100;
// The sleep before try `n` (counted from 0): 20 ms for the first ten, then 60 ms.
std::chrono::milliseconds retry_delay(unsigned n);

// The tries and sleeps of connect_or_start_server after the start, with the try and the
// sleep (`pause`) given, so the schedule can be followed without a server or a clock:
// the first connection `try_once` gives, else the "could not reach" error.
ServerConnection connect_with_retries(const std::function<std::optional<ServerConnection>()>& try_once,
                                      const std::function<void(std::chrono::milliseconds)>& pause);

// Sends one request and gives its `result` (null when the reply has none). Paths of
// documents are made absolute first (absolutize_path_params). Fails with "writing to
// the zenip socket: ...", "the zenip server closed the connection", "parsing server
// response: ...", or the server's ErrorBody as it came.
json::value send_request(ServerConnection& connection, std::string_view method, json::value params);

// Reads lines until the reply with `id`, skipping blank lines and lines that are no
// object with a string id or carry another id; gives its `result` or fails as above.
json::value read_reply(ServerConnection& connection, std::string_view id);

// `status` with null parameters, its answer decoded ("decoding server response: ...").
model::StatusResult fetch_status(ServerConnection& connection);
// The same answer as the server wrote it, with what follows the status's own keys.
json::value status_answer(ServerConnection& connection);

}  // namespace zenip::client
