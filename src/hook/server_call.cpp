/*
 * Carries one JSON request over a loopback TCP connection and brings back the matching reply.
 * call_server takes port and token from the socket file, connect_loopback opens the connection,
 * send_all writes the token line and the request line, and read_answer picks the reply out of the
 * incoming lines. The socket is non-blocking and waits go through wait_ready, so one absolute
 * deadline and the interrupt descriptor govern all the steps. A step that fails gives its reason
 * as a CallOutcome.
 */
#include "hook/server_call.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>

#include "client/socket_file.hpp"
#include "client/socket_path.hpp"
#include "core/env.hpp"
#include "core/error.hpp"
#include "core/fd_io.hpp"
#include "core/fs.hpp"

namespace zenip::hook {

namespace {

// Capped at 60,000 ms because poll takes an int, which a deadline at the clock's end would not
// fit. Callers loop, so a wait of 86,460 s runs in slices of at most a minute.
int remaining_ms(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::steady_now()).count();
  if (left <= 0) return 0;
  return left > 60'000 ? 60'000 : static_cast<int>(left);
}

enum class Ready { ready, timed_out, interrupted, failed };

// Waits until `fd` is ready for `events`, the deadline passes or the interrupt comes.
Ready wait_ready(int fd, short events, Clock::time_point deadline, int interrupt_fd) {
  for (;;) {
    if (clock::steady_now() >= deadline) return Ready::timed_out;
    pollfd fds[2] = {{fd, events, 0}, {interrupt_fd, POLLIN, 0}};
    // seam: timed wait: a slice of the deadline, looked at again on the Env's clock
    int got = ::poll(fds, interrupt_fd >= 0 ? 2 : 1, remaining_ms(deadline));
    if (got < 0) {
      if (errno == EINTR) continue;
      return Ready::failed;
    }
    // Looked at before fd, so Ctrl+C wins when both are ready.
    if (interrupt_fd >= 0 && (fds[1].revents & POLLIN)) return Ready::interrupted;
    // Errors and hang-ups count as ready too; the getsockopt, send or read that follows finds out
    // what happened.
    if (fds[0].revents != 0) return Ready::ready;
  }
}

CallOutcome outcome_of(Ready ready) {
  return ready == Ready::timed_out ? CallOutcome::timed_out
         : ready == Ready::interrupted ? CallOutcome::interrupted
                                       : CallOutcome::lost;
}

// A non-blocking connection to the loopback port; none when refused.
std::optional<int> connect_loopback(std::uint16_t port, Clock::time_point deadline, int interrupt_fd,
                                    CallOutcome& failed) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return std::nullopt;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return fd;
  if (errno != EINPROGRESS) {
    os::close(fd);
    failed = CallOutcome::no_server;
    return std::nullopt;
  }
  Ready ready = wait_ready(fd, POLLOUT, deadline, interrupt_fd);
  int error = 0;
  socklen_t size = sizeof error;
  // A connect that failed in the background also makes the socket ready, so it takes SO_ERROR to
  // tell success from refusal.
  if (ready != Ready::ready || ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0) {
    os::close(fd);
    failed = ready == Ready::ready ? CallOutcome::no_server : outcome_of(ready);
    return std::nullopt;
  }
  return fd;
}

bool send_all(int fd, std::string_view bytes, Clock::time_point deadline, int interrupt_fd, CallOutcome& failed) {
  while (!bytes.empty()) {
    ssize_t sent = fs::send_some(fd, bytes);
    if (sent > 0) {
      // The kernel may take just a part: when 400 of 1000 bytes were sent, the next round offers
      // the remaining 600.
      bytes.remove_prefix(static_cast<std::size_t>(sent));
      continue;
    }
    if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      Ready ready = wait_ready(fd, POLLOUT, deadline, interrupt_fd);
      if (ready == Ready::ready) continue;
      failed = outcome_of(ready);
      return false;
    }
    failed = CallOutcome::lost;
    return false;
  }
  return true;
}

// The reply to request "1": the first line that is an object with that id.
CallResult read_answer(int fd, Clock::time_point deadline, int interrupt_fd) {
  std::string buffer;
  for (;;) {
    // One read may bring several lines or half of one. Whole lines are used up here, and a rest
    // without a line feed stays in buffer until the next chunk completes it.
    for (std::size_t newline; (newline = buffer.find('\n')) != std::string::npos;) {
      std::string line = buffer.substr(0, newline);
      buffer.erase(0, newline + 1);
      json::value reply;
      try {
        reply = json::parse(line);
      } catch (const Error&) {
        continue;
      }
      const auto* object = reply.if_object();
      const auto* id = object ? object->if_contains("id") : nullptr;
      // The id must be the text "1" that call_server sent; a number 1 or a line without an id is
      // passed over.
      if (id == nullptr || !id->is_string() || id->get_string() != "1") continue;
      if (object->contains("error")) return {CallOutcome::error_reply, nullptr};
      const auto* result = object->if_contains("result");
      return {CallOutcome::answered, result ? *result : json::value(nullptr)};
    }
    Ready ready = wait_ready(fd, POLLIN, deadline, interrupt_fd);
    if (ready != Ready::ready) return {outcome_of(ready), nullptr};
    char chunk[16384];
    ssize_t got = fs::read_some(fd, chunk, sizeof chunk);
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) continue;
    // Zero bytes means the server closed the connection; an unfinished line still in buffer is no
    // answer.
    if (got <= 0) return {CallOutcome::lost, nullptr};
    buffer.append(chunk, static_cast<std::size_t>(got));
  }
}

}  // namespace

CallResult call_server(std::string_view method, const json::value& params, Clock::time_point deadline,
                       int interrupt_fd) {
  client::SocketAddress address;
  // Read anew on each call, so a retry after a server restart uses the port and token the file
  // holds by then.
  try {
    address = client::read_socket_file(client::socket_path());
  } catch (const Error&) {
    return {CallOutcome::no_server, nullptr};
  }
  // Stands when no socket could be created, the one failure connect_loopback returns without
  // setting it.
  CallOutcome failed = CallOutcome::no_server;
  auto fd = connect_loopback(address.port, deadline, interrupt_fd, failed);
  if (!fd) return {failed, nullptr};
  fs::OwnedFd socket(*fd);
  std::string bytes = address.token + "\n";
  bytes += json::to_compact(json::object{{"id", "1"}, {"method", method}, {"params", params}});
  bytes += '\n';
  if (!send_all(socket.get(), bytes, deadline, interrupt_fd, failed)) return {failed, nullptr};
  return read_answer(socket.get(), deadline, interrupt_fd);
}

bool sleep_until(Clock::time_point deadline, int interrupt_fd) {
  for (;;) {
    int left = remaining_ms(deadline);
    if (left <= 0) return true;
    pollfd fds[1] = {{interrupt_fd, POLLIN, 0}};
    // seam: timed wait: a slice of the deadline, looked at again on the Env's clock
    int got = ::poll(fds, interrupt_fd >= 0 ? 1 : 0, left);
    if (got > 0 && (fds[0].revents & POLLIN)) return false;
  }
}

}  // namespace zenip::hook
