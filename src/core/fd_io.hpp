#pragma once
// The descriptor loops beside `write_all` and `read_some` (core/fs.hpp): one write and
// one send retried while interrupted, and the whole-buffer send for sockets. Nothing
// else outside the socket and process code retries EINTR; poll loops with their own
// deadlines keep their own.
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zenip::fs {

// One write, retried while interrupted; as ::write otherwise. For a non-blocking
// descriptor whose caller waits for it with its own deadline.
ssize_t write_some(int fd, std::string_view bytes) noexcept;

// One read at `offset` (pread), retried while interrupted; as ::pread otherwise.
ssize_t read_some_at(int fd, void* buffer, std::size_t size, std::uint64_t offset) noexcept;

// Reads up to `size` bytes at `offset` into `out`, retrying short reads until the end
// of the file: `out` holds what was there (fewer bytes at the end). The error number
// of a failed read, or 0.
int read_at(int fd, std::string& out, std::size_t size, std::uint64_t offset);

// One send to a socket with MSG_NOSIGNAL (a peer gone fails with EPIPE, never raises
// SIGPIPE), retried while interrupted; as ::send otherwise. Reading a socket is
// fs::read_some.
ssize_t send_some(int fd, std::string_view bytes) noexcept;

// Sends all of `bytes` to a socket with send_some, retrying short sends. The error
// number, or 0. A send that takes nothing counts as the peer gone (EPIPE); a
// non-blocking socket that is full fails with EAGAIN, for callers that wait themselves.
int send_all(int fd, std::string_view bytes) noexcept;

}  // namespace zenip::fs
