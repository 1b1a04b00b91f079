#pragma once
// The socket file `zenip.sock` and the single-server claim. One server runs per home
// folder; it publishes "PORT TOKEN\n" (the loopback port of its local socket and
// the token every connection sends first) in `zenip.sock`, mode 0600.
//
// The claim: an exclusive lock on `server.lock` in the home folder, held for the
// server's life, closes the window in which two servers starting at the same moment
// could both find no live server. While another server holds the lock, a starting
// server waits up to 10 seconds (it may be shutting down) and then fails with
// "another zenip server is already listening on <path>". The lock decides: once it is
// taken, a socket file left behind is stale (whatever now listens at the port it
// names) and is removed and rewritten at once.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "client/socket_file.hpp"
#include "core/fs.hpp"

namespace zenip::server::socket {

// Bytes as lowercase hexadecimal, two digits a byte.
std::string hex_encode(std::string_view bytes);
// 32 bytes of the system's random source, hex encoded.
std::string random_token();

using SocketAddress = client::SocketAddress;
// Reads the socket file as the command line does (client/socket_file.hpp), without
// the ownership checks: "<path> names no port" or the file error.
SocketAddress read_socket_file(const std::filesystem::path& path);

using Fd = fs::OwnedFd;

// A listening TCP socket on 127.0.0.1 at `port` (0: the system chooses), non-blocking.
Fd listen_loopback(std::uint16_t port);
std::uint16_t local_port(int fd);

struct Claim {
  Fd lock;      // held for the server's life
  Fd listener;  // the local socket's listener
  std::uint16_t port = 0;
  std::string token;
};

// The claim of a starting server (blocking; sleeps 100 ms between tries). Fails with
// "another zenip server is already listening on <path>", "removing stale socket
// <path>: ..." or "binding <path>: ...".
// The lock file `server.lock` lies in `home` (the socket file may lie elsewhere when
// the home folder's path is long).
Claim claim_socket_file(const std::filesystem::path& socket_path, const std::filesystem::path& home);

// Writes "PORT TOKEN\n" with mode 0600, never through a symlink; an existing file's
// mode is set to 0600.
void write_socket_file(const std::filesystem::path& path, std::uint16_t port, std::string_view token);

// The token line check: equal length, then every byte compared without an early exit.
bool token_matches(std::string_view given, std::string_view token);

}  // namespace zenip::server::socket
