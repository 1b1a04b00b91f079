#pragma once
// Reading the socket file zenip.sock: the port of the server's loopback listener and
// the token a connection must send first, as "<port> <token>\n". The server writes it
// (mode 0600, through a temporary sibling); the command line and the desktop app read
// it here.
//
// A socket file is trusted only when this user owns it and nobody else may write it,
// and it is never read through a symbolic link: whoever could plant or change it could
// point our requests, and the token, at their own port.
#include <cstdint>
#include <optional>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/error.hpp"

namespace zenip::client {

struct SocketAddress {
  std::uint16_t port = 0;
  std::string token;
  bool operator==(const SocketAddress&) const = default;
};

// Reads and checks the file. A missing or unreadable file fails with the system's text
// ("No such file or directory"); a symbolic link fails with "<path> is a symbolic link,
// which is not trusted", a file of another user with "<path> is not owned by this user",
// one that others may write with "<path> can be written by other users", anything but a
// plain file with "<path> is not a regular file"; then as parse_socket_file.
SocketAddress read_socket_file(const std::filesystem::path& path);

// Why the file at `path` is not trusted (the errors above), or nothing when it is
// trusted or missing or cannot be looked at. A command that finds no server asks this
// before it starts one, so such a file is reported instead of worked around.
std::optional<Error> untrusted_socket_file(const std::filesystem::path& path);

// The text of a socket file: split at runs of Unicode white space, the first word a
// decimal port up to 65535 (a leading "+" allowed, nothing else), the second the token
// as it stands, further words ignored. Text that is not UTF-8 fails with "stream did not
// contain valid UTF-8"; a missing or bad port or a missing token with "<path> names no
// port".
SocketAddress parse_socket_file(std::string_view text, const std::filesystem::path& path);

}  // namespace zenip::client
