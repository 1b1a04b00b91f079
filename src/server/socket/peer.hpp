#pragma once
// Whether the process at the other end of a loopback connection is the desktop app:
// the program `zenip_app` in the folder of the running `zenip`. On Linux the
// connection's owner is found through /proc/net/tcp (the socket's inode) and the
// /proc/<pid>/fd links, its program through /proc/<pid>/exe. Blocking file work: run
// it off the I/O threads. Every failure of a lookup answers "no".
#include <cstdint>
#include <filesystem>
#include <optional>

namespace zenip::server::socket {

bool peer_is_desktop_app(std::uint16_t peer_port);

// The pieces, for tests: the process owning the loopback endpoint 127.0.0.1:port,
// and whether `program` is `zenip_app` beside `own_program` (ASCII letters compared
// without regard to case, everything else exactly).
std::optional<int> loopback_port_owner(std::uint16_t port);
bool is_desktop_app_program(const std::filesystem::path& program, const std::filesystem::path& own_program);

}  // namespace zenip::server::socket
