/*
 * Connects to the server over loopback TCP and exchanges one JSON line per request and reply.
 * `connect_server` reads port and token from the socket file and sends the token before anything
 * else; `connect_or_start_server` adds a background start and repeated tries. `send_request` then
 * takes an id from the connection, writes the line and leaves it to `read_reply` to find the
 * answer with that id. Bytes received beyond the current line stay in the connection's buffer for
 * the next read.
 */
#include "client/connection.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <thread>
#include <utility>

#include "client/request.hpp"
#include "client/absolute.hpp"
#include "client/background.hpp"
#include "client/socket_file.hpp"
#include "client/socket_path.hpp"
#include "core/env.hpp"
#include "core/error.hpp"
#include "core/fd_io.hpp"
#include "core/fs.hpp"
#include "core/text.hpp"
#include "model/catalogue/methods.hpp"

namespace zenip::client {
namespace {

constexpr std::size_t read_chunk = 8192;

// Opens a TCP connection to 127.0.0.1 at the file's port and sends the token line.
ServerConnection open_with_token(const SocketAddress& address) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) throw Error::from_errno(errno);
  ServerConnection connection(fd);  // closes the socket on any failure below
  sockaddr_in peer{};
  peer.sin_family = AF_INET;
  peer.sin_port = htons(address.port);
  peer.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  while (::connect(fd, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) != 0) {
    if (errno != EINTR) throw Error::from_errno(errno);
  }
  connection.write_all(address.token + "\n");
  return connection;
}

}  // namespace

ServerConnection::ServerConnection(int fd) : fd_(fd) {}

// The source is left with -1, so its destructor closes nothing. The buffer has to come along, as
// it may hold the start of the next line.
ServerConnection::ServerConnection(ServerConnection&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      next_id_(other.next_id_),
      buffer_(std::move(other.buffer_)),
      ended_(other.ended_) {}

ServerConnection& ServerConnection::operator=(ServerConnection&& other) noexcept {
  // Without this test a self-assignment would close the socket it is about to keep.
  if (this != &other) {
    if (fd_ >= 0) os::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    next_id_ = other.next_id_;
    buffer_ = std::move(other.buffer_);
    ended_ = other.ended_;
  }
  return *this;
}

ServerConnection::~ServerConnection() {
  if (fd_ >= 0) os::close(fd_);
}

std::string ServerConnection::next_id() { return std::to_string(++next_id_); }

void ServerConnection::write_all(std::string_view bytes) {
  if (int error = fs::send_all(fd_, bytes)) throw Error::from_errno(error);
}

// 1500 ms become 1 s and 500000 µs. A zero `timeval` means no limit to the system, so passing none
// lifts an earlier limit, and 0 ms has the same effect.
void ServerConnection::set_timeout(std::optional<std::chrono::milliseconds> limit) {
  timeval value{};
  if (limit) {
    value.tv_sec = static_cast<time_t>(limit->count() / 1000);
    value.tv_usec = static_cast<suseconds_t>(limit->count() % 1000 * 1000);
  }
  ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &value, sizeof value);  // seam: timed wait: the network's limit
  ::setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &value, sizeof value);  // seam: timed wait: the network's limit
}

// Hands out one line per call and reads from the socket only when the buffer holds no complete
// line. If "a\nb" arrives and the stream ends, the calls give "a", then "b", then none.
std::optional<std::string> ServerConnection::read_line() {
  std::size_t searched = 0;
  for (;;) {
    std::size_t newline = buffer_.find('\n', searched);
    if (newline != std::string::npos || (ended_ && !buffer_.empty())) {
      std::size_t end = newline == std::string::npos ? buffer_.size() : newline;
      std::string line = buffer_.substr(0, end);
      // The newline is removed with its line; a last line without one has nothing more to remove.
      buffer_.erase(0, newline == std::string::npos ? end : end + 1);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      // The check is made on the whole line, since a chunk can end in the middle of a character.
      if (!text::is_valid_utf8(line)) throw Error("stream did not contain valid UTF-8");
      return line;
    }
    if (ended_) return std::nullopt;
    // What has been searched holds no newline, so the next search begins at the new bytes and a
    // long line is not scanned again for each chunk.
    searched = buffer_.size();
    char chunk[read_chunk];
    ssize_t got = fs::read_some(fd_, chunk, sizeof chunk);
    if (got < 0) throw Error::from_errno(errno);
    if (got == 0) {
      // The loop goes round once more, so that a rest without a newline is still handed out before
      // none is returned.
      ended_ = true;
    } else {
      buffer_.append(chunk, static_cast<std::size_t>(got));
    }
  }
}

// The path is found outside `with_context`, so a failure to find it is reported without the
// "connecting to" prefix.
ServerConnection connect_server() {
  std::filesystem::path path = socket_path();
  return with_context("connecting to " + path.string(), [&] {
    SocketAddress address = read_socket_file(path);
    return open_with_token(address);
  });
}

// With 100 tries the sleeps add up to 10 × 20 ms + 90 × 60 ms = 5.6 s, plus the time the tries
// themselves take.
std::chrono::milliseconds retry_delay(unsigned n) {
  return std::chrono::milliseconds(n < 10 ? 20 : 60);
}

ServerConnection connect_with_retries(const std::function<std::optional<ServerConnection>()>& try_once,
                                      const std::function<void(std::chrono::milliseconds)>& pause) {
  for (unsigned n = 0; n < start_tries; ++n) {
    // The sleep comes before the first try as well, because a server just started needs a moment
    // to listen.
    pause(retry_delay(n));
    // The connection can only be moved, not copied, so it is moved out of the optional.
    if (auto connection = try_once()) return std::move(*connection);
  }
  throw Error("could not reach a zenip server, see " + server_log_path().string());
}

// Any error of the first try leads to the check of the socket file, and only a reason found there
// stops the start. A missing file or a refused connection goes on to start a server.
ServerConnection connect_or_start_server() {
  try {
    return connect_server();
  } catch (const Error&) {
    // A socket file nobody should trust is reported, not replaced by starting a
    // server beside it; otherwise no server answers and one is started below.
    std::filesystem::path path = socket_path();
    if (auto reason = untrusted_socket_file(path)) throw Error("connecting to " + path.string(), *reason);
  }
  start_background_server();
  // Failures are turned into an empty result, as they are expected while the server comes up. The
  // last cause is therefore not reported, and the final error points to the log instead.
  auto try_once = []() -> std::optional<ServerConnection> {
    try {
      return connect_server();
    } catch (const Error&) {
      return std::nullopt;
    }
  };
  return connect_with_retries(try_once, [](std::chrono::milliseconds pause) { clock::sleep_for(pause); });
}

json::value read_reply(ServerConnection& connection, std::string_view id) {
  for (;;) {
    std::optional<std::string> line = connection.read_line();
    if (!line) throw Error("the zenip server closed the connection");
    if (text::trim(*line).empty()) continue;
    // A line that is not JSON ends the wait with an error, unlike valid JSON that is not the
    // wanted reply, which is skipped.
    json::value reply = with_context("parsing server response", [&] { return json::parse(*line); });
    const json::object* object = reply.if_object();
    if (object == nullptr) continue;
    const json::value* reply_id = object->if_contains("id");
    if (reply_id == nullptr || !reply_id->is_string() || reply_id->get_string() != id) continue;
    // Looked at before `result`, so a reply that carries both counts as failed.
    if (const json::value* error = object->if_contains("error")) throw model::reply_error(*error);
    const json::value* result = object->if_contains("result");
    return result != nullptr ? *result : json::value(nullptr);
  }
}

json::value send_request(ServerConnection& connection, std::string_view method, json::value params) {
  // Has to come before the parameters are moved into the request.
  absolutize_path_params(method, params);
  Request request{connection.next_id(), std::string(method), std::move(params)};
  std::string line;
  write_request_json(request, line);
  // The newline ends the request for the server, so it goes out in the same write as the JSON.
  line += '\n';
  with_context("writing to the zenip socket", [&] { connection.write_all(line); });
  return read_reply(connection, request.id);
}

model::StatusResult fetch_status(ServerConnection& connection) { return model::decode_status(status_answer(connection)); }

// Null parameters are no object, so the rewriting of paths leaves them alone.
json::value status_answer(ServerConnection& connection) {
  return send_request(connection, methods::status.name, nullptr);
}

}  // namespace zenip::client
