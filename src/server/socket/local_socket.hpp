#pragma once
// The local socket: how the command line, the hooks and the desktop app reach the
// server. Loopback TCP; a client sends the token line first (within 5 seconds, at
// most 257 bytes before its line feed), then any number of request lines, one JSON
// object each; every request runs as a task of its own and its reply line is
// written whole, in the order requests finish.
//
// Only the server's own user is served: a connection whose peer belongs to another
// user is closed before its token is read. One connection's memory is bounded: a
// client whose unsent replies pass 4 MiB is not read until they fall to half; a line
// longer than 64 MiB, or one that grows while unfinished lines hold more than 128 MiB
// over all connections, is answered `invalid_request` (id "0") and its connection
// closed (logged); the server keeps serving.
//
// Before the method table, each request is screened: an unreadable line answers
// `invalid_request` with id "0"; human-only calls and the settings pages' forms
// answer `forbidden`; `app.key` is answered here, only to the desktop app.
#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

namespace zenip::server {
class ServerState;
namespace async {
class Runtime;
}
}  // namespace zenip::server

namespace zenip::server::socket {

inline constexpr std::size_t longest_token_line = 257;
inline constexpr std::size_t longest_request_line = std::size_t{64} << 20;
inline constexpr std::size_t longest_reply_backlog = std::size_t{4} << 20;
inline constexpr std::size_t most_unfinished_line_bytes = std::size_t{128} << 20;

// Takes over `listener_fd` (a listening loopback socket) and accepts on the runtime
// until accepting fails ("accept failed: ..." at error level).
void start_local_socket(async::Runtime& runtime, int listener_fd, std::string token,
                        std::shared_ptr<ServerState> state);

// Waits (at most `limit`) until every request already read has written its reply, so
// that a stopping server still answers, `server.stop` first of all.
void drain_replies(std::chrono::milliseconds limit);

}  // namespace zenip::server::socket
