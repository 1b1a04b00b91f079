/*
 * Makes a starting server the only one for its home folder and tells clients how to reach it.
 * claim_socket_file drives the work: it takes the lock, clears a left-over socket file, opens the
 * listener, draws a token and publishes port and token, in that order. Most of the other functions
 * are its steps. Failures are thrown as Error, and the claim adds which step it was in.
 */
#include "server/socket/socket_file.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <thread>
#include <vector>

#include "client/socket_file.hpp"
#include "core/env.hpp"
#include "core/error.hpp"
#include "core/fs.hpp"
#include "core/fs_ops.hpp"
#include "core/random.hpp"
#include "core/text.hpp"
#include "settings/home_files.hpp"

namespace zenip::server::socket {

namespace {

Error system_error(std::string_view context) {
  int number = errno;
  return Error(std::string(context), Error::from_errno(number));
}

// Port and address go in network byte order. The loopback address keeps the listener out of reach
// of other machines.
sockaddr_in loopback(std::uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

// Takes the lock when no other process holds it.
bool try_lock(const Fd& lock) { return ::flock(lock.get(), LOCK_EX | LOCK_NB) == 0; }  // seam: lock

// The file's existence means nothing, only the flock on it counts, so one left by an earlier run
// is simply opened again. O_CLOEXEC matters here: a program started by the server would otherwise
// inherit the open file and could keep the lock after the server has ended.
Fd open_lock_file(const std::filesystem::path& path) {
  int fd = fs::open_file(path, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600).release();
  if (fd < 0) throw system_error("opening " + path.string());
  return Fd(fd);
}

// Looks at the path itself and not at a link's target, so a dangling symbolic link counts as
// there. A lookup error counts as absent.
bool file_is_there(const std::filesystem::path& path) {
  std::error_code ignored;
  return fs::symlink_status(path, ignored).type() != std::filesystem::file_type::not_found && !ignored;
}

}  // namespace

std::string hex_encode(std::string_view bytes) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string text;
  text.reserve(bytes.size() * 2);
  // The byte must be unsigned: as a negative char, 0xe9 shifted right would index before the
  // table. Here it gives digits 14 and 9, "e9".
  for (unsigned char byte : bytes) {
    text += digits[byte >> 4];
    text += digits[byte & 0x0f];
  }
  return text;
}

std::string random_token() {
  return with_context("making the socket token", [] { return random_hex(32); });
}

SocketAddress read_socket_file(const std::filesystem::path& path) {
  return client::parse_socket_file(fs::read_file(path), path);
}

Fd listen_loopback(std::uint16_t port) {
  Fd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!fd) throw Error::from_errno(errno);
  // Set before bind, or it has no effect on it. It lets a fixed port be bound again while old
  // connections linger in TIME_WAIT.
  int yes = 1;
  ::setsockopt(fd.get(), SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in address = loopback(port);
  if (::bind(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) throw Error::from_errno(errno);
  if (::listen(fd.get(), SOMAXCONN) != 0) throw Error::from_errno(errno);
  return fd;
}

// The only way to learn the port after binding to 0. Expects a bound IPv4 socket.
std::uint16_t local_port(int fd) {
  sockaddr_in address{};
  socklen_t size = sizeof address;
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) throw Error::from_errno(errno);
  return ntohs(address.sin_port);
}

void write_socket_file(const std::filesystem::path& path, std::uint16_t port, std::string_view token) {
  // Written beside it and renamed over it, so a client never reads half a file; the
  // rename replaces a symbolic link planted there instead of following it.
  const std::string line = std::to_string(port) + " " + std::string(token) + "\n";
  if (auto failure = fs::replace_file(path, line, {.mode = 0600, .exact_mode = true, .flush = false})) {
    throw Error::from_errno(failure->error_number);
  }
}

// The time taken depends on the length and not on where the first wrong byte lies, so it doesn't
// tell how much of a guess was right. Two empty strings match, so the server's token must not be
// empty.
bool token_matches(std::string_view given, std::string_view token) {
  if (given.size() != token.size()) return false;
  unsigned char differ = 0;
  for (std::size_t i = 0; i < token.size(); ++i) {
    differ |= static_cast<unsigned char>(given[i] ^ token[i]);
  }
  return differ == 0;
}

Claim claim_socket_file(const std::filesystem::path& socket_path, const std::filesystem::path& home) {
  const auto deadline = clock::steady_now() + std::chrono::seconds(10);
  auto refuse = [&] { return Error("another zenip server is already listening on " + socket_path.string()); };
  // The deadline is checked before the sleep, so the lock is tried once more after the last pause:
  // a try failing at 9.95 s is repeated at about 10.05 s, and only then refused.
  auto pause_or_refuse = [&] {
    if (clock::steady_now() >= deadline) throw refuse();
    clock::sleep_for(std::chrono::milliseconds(100));
  };

  Claim claim;
  claim.lock = open_lock_file(home / settings::home_files::server_lock);
  while (!try_lock(claim.lock)) pause_or_refuse();
  // The lock decides: every server holds it for its life, so with the lock ours no
  // server owns the socket file, whoever may answer at the port it names now.
  if (file_is_there(socket_path)) {
    // Removed before binding instead of being left to the later rename: if a step below fails, no
    // client finds the old port and token.
    std::error_code failed;
    fs::remove(socket_path, failed);
    if (failed) throw Error("removing stale socket " + socket_path.string(), Error(failed.message()));
  }
  with_context("binding " + socket_path.string(), [&] {
    // Listening comes before publishing, so a client that reads the file at once can already
    // connect; it waits in the backlog until the server accepts.
    claim.listener = listen_loopback(0);
    claim.token = random_token();
    claim.port = local_port(claim.listener.get());
    write_socket_file(socket_path, claim.port, claim.token);
  });
  return claim;
}

}  // namespace zenip::server::socket
