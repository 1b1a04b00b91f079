#pragma once
// Who is at the other end of a loopback connection, from the kernel's table of TCP
// connections: the peer's own end of the connection is a row there, with the user
// that owns it and its socket's inode. A connection named by both ends (127.0.0.1 on
// both) is asked of the kernel's socket diagnostics, one row at a time; otherwise, or
// when that finds nothing, /proc/net/tcp and /proc/net/tcp6 are read.
//
// Two questions are asked of it: whether the peer belongs to the server's own user
// (every accepted connection; other users are closed out), and whether the peer is
// the desktop app, the program `zenip_app` in the folder of the running `zenip`
// (found through the inode, the /proc/<pid>/fd links and /proc/<pid>/exe: a walk over
// every process, so run it off the I/O threads). Every failure of a lookup answers "no".
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

namespace zenip::server::socket {

// One row of the table: the owner of the socket and its inode (0 for a socket no
// process holds any more).
struct TcpRow {
  uid_t uid = 0;
  std::uint64_t inode = 0;
};

// The row whose local end is a loopback address at `local_port` and, when
// `remote_port` is given, whose remote end is a loopback address at that port.
std::optional<TcpRow> loopback_tcp_row(std::uint16_t local_port, std::optional<std::uint16_t> remote_port = {});
// The same lookup in the text of one table (the tcp or the tcp6 form), for tests.
std::optional<TcpRow> find_loopback_row(std::string_view table, std::uint16_t local_port,
                                        std::optional<std::uint16_t> remote_port);

// Whether the peer of an accepted loopback connection (its port, and the port it
// reached) belongs to the user this server runs as. A peer not in the table is not.
bool peer_is_own_user(std::uint16_t peer_port, std::uint16_t server_port);

// `server_port`, when given, pins the connection exactly (its port on our side).
bool peer_is_desktop_app(std::uint16_t peer_port, std::optional<std::uint16_t> server_port = {});

// The pieces, for tests: the process owning the loopback endpoint 127.0.0.1:port,
// and whether `program` is `zenip_app` beside `own_program` (ASCII letters compared
// without regard to case, everything else exactly).
std::optional<int> loopback_port_owner(std::uint16_t port, std::optional<std::uint16_t> remote_port = {});
bool is_desktop_app_program(const std::filesystem::path& program, const std::filesystem::path& own_program);

}  // namespace zenip::server::socket
