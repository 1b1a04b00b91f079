// Other users of the computer are kept out of the server: a client running under
// another uid is closed, unanswered, on the local socket, on HTTP and on the pages'
// WebSocket; the same bytes from the server's own user are answered.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "core/json.hpp"
#include "server/socket/peer.hpp"
#include "server/socket/socket_file.hpp"
#include "support/server_harness.hpp"
#include "support/scoped.hpp"

namespace zenip::testing {
namespace {

constexpr uid_t nobody = 65534;

// What a forked client saw, as its exit code.
enum Seen { answered = 0, closed_unanswered = 1, no_end = 2, could_not_connect = 3 };

// Runs in the forked child only: plain system calls, then _exit.
[[noreturn]] void run_client(std::uint16_t port, const std::string& bytes, bool as_nobody) {
  if (as_nobody && (::setgid(nobody) != 0 || ::setuid(nobody) != 0)) ::_exit(could_not_connect);
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) ::_exit(could_not_connect);
  // The server may close before it reads; what was sent does not matter then.
  (void)::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
  pollfd ready{fd, POLLIN, 0};
  if (::poll(&ready, 1, 10000) <= 0) ::_exit(no_end);
  char byte = 0;
  ssize_t got = ::recv(fd, &byte, 1, 0);
  ::_exit(got > 0 ? answered : closed_unanswered);
}

int client_outcome(std::uint16_t port, const std::string& bytes, bool as_nobody) {
  pid_t child = ::fork();
  if (child == 0) run_client(port, bytes, as_nobody);
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string rpc_post(std::uint16_t port) {
  std::string body = R"({"method":"comment.list"})";
  return "POST /api/rpc HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
         "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

std::string ws_upgrade(std::uint16_t port) {
  return "GET /api/ws HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
         "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
         "Sec-WebSocket-Version: 13\r\n\r\n";
}

std::uint16_t http_port_of(const std::filesystem::path& home) {
  std::ifstream in(home / "runtime.json");
  std::stringstream text;
  text << in.rdbuf();
  return static_cast<std::uint16_t>(json::parse(text.str()).at("port").to_number<int>());
}

TEST(OtherUsers, AreClosedOnEveryTransportAndTheOwnUserIsServed) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run a client as another user";
  TempDir dir;
  auto home = dir / "home";
  ServerProcess server(home);
  ASSERT_TRUE(server.wait_listening()) << server.log();
  auto address = server::socket::read_socket_file(home / "zenip.sock");
  const std::uint16_t http = http_port_of(home);
  struct Case {
    const char* transport;
    std::uint16_t port;
    std::string bytes;
  };
  const Case cases[] = {
      {"local socket", address.port, address.token + "\n{\"id\":\"1\",\"method\":\"status\"}\n"},
      {"http", http, rpc_post(http)},
      {"websocket", http, ws_upgrade(http)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(client_outcome(c.port, c.bytes, true), closed_unanswered) << c.transport;
    EXPECT_EQ(client_outcome(c.port, c.bytes, false), answered) << c.transport;
  }
  // Still serving its own user afterwards.
  EXPECT_NO_THROW(LineClient::to(home).call("status"));
}

// The kernel's table in both forms: rows are matched by both ends of the connection,
// on any loopback address (IPv4, ::1, IPv4 mapped into IPv6).
TEST(OtherUsers, TheTableRowIsFoundByBothEnds) {
  const std::string tcp =
      "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n"
      "   0: 0100007F:1F90 00000000:0000 0A 00000000:00000000 00:00000000 00000000     0        0 111 1\n"
      "   1: 0100007F:C350 0100007F:1F90 01 00000000:00000000 00:00000000 00000000  1000        0 222 1\n"
      "   2: 0100007F:C351 0100007F:1F91 01 00000000:00000000 00:00000000 00000000 65534        0 333 1\n"
      "   3: 0101A8C0:C352 0100007F:1F90 01 00000000:00000000 00:00000000 00000000    42        0 444 1\n";
  auto row = server::socket::find_loopback_row(tcp, 0xC350, 0x1F90);
  ASSERT_TRUE(row);
  EXPECT_EQ(row->uid, 1000u);
  EXPECT_EQ(row->inode, 222u);
  EXPECT_FALSE(server::socket::find_loopback_row(tcp, 0xC350, 0x1F91));  // the other end differs
  EXPECT_EQ(server::socket::find_loopback_row(tcp, 0xC351, std::nullopt)->uid, 65534u);
  EXPECT_FALSE(server::socket::find_loopback_row(tcp, 0xC352, 0x1F90));  // not on a loopback address
  EXPECT_FALSE(server::socket::find_loopback_row(tcp, 0xC353, std::nullopt));

  const std::string tcp6 =
      "  sl  local_address                         remote_address                        st tx_queue rx_queue tr "
      "tm->when retrnsmt   uid  timeout inode\n"
      "   0: 00000000000000000000000001000000:C350 00000000000000000000000001000000:1F90 01 00000000:00000000 "
      "00:00000000 00000000  1001        0 555 1\n"
      "   1: 0000000000000000FFFF00000100007F:C351 0000000000000000FFFF00000100007F:1F90 01 00000000:00000000 "
      "00:00000000 00000000  1002        0 666 1\n";
  EXPECT_EQ(server::socket::find_loopback_row(tcp6, 0xC350, 0x1F90)->uid, 1001u);
  EXPECT_EQ(server::socket::find_loopback_row(tcp6, 0xC351, 0x1F90)->uid, 1002u);
}

}  // namespace
}  // namespace zenip::testing
