// The server under pressure from clients: more connections than it has descriptors,
// connections that never finish their request head, a stale socket file naming a
// port another program listens on, clients that never read their replies and lines
// that never end (one line over the limit: protocol_test). It keeps serving through
// all of them.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/json.hpp"
#include "server/socket/local_socket.hpp"
#include "support/beast_client.hpp"
#include "server/socket/socket_file.hpp"
#include "support/eventually.hpp"
#include "support/server_harness.hpp"
#include "support/scoped.hpp"

namespace zenip::testing {
namespace {

using namespace std::chrono_literals;

std::uint16_t http_port_in(const std::filesystem::path& home) {
  return static_cast<std::uint16_t>(json::parse(read_text(home / "runtime.json")).at("port").to_number<int>());
}

// A connection opened without waiting for the server to accept it (it may sit in the
// listener's queue while the server has no descriptor left).
int open_connection(std::uint16_t port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int result = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  EXPECT_TRUE(result == 0 || errno == EINPROGRESS) << std::strerror(errno);
  return fd;
}

// True when the server closed `fd` (end of stream or reset) within `limit`.
bool closed_within(int fd, std::chrono::milliseconds limit) {
  pollfd ready{fd, POLLIN, 0};
  if (::poll(&ready, 1, static_cast<int>(limit.count())) <= 0) return false;
  char byte = 0;
  return ::recv(fd, &byte, 1, MSG_DONTWAIT) <= 0;
}

// POST /api/rpc {"method":"status"} on a fresh connection: the status line of the answer.
std::string http_status_call(std::uint16_t port) {
  LineClient client(port);
  std::string body = R"({"method":"status"})";
  client.send("POST /api/rpc HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
              "\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: " +
              std::to_string(body.size()) + "\r\n\r\n" + body);
  return client.read_line(30s).value_or("");
}

// Bytes sent to the loopback `port` that its owner has not read yet, over all its
// connections: the clients' send queues and the receive queues of the owner's ends,
// as /proc/net/tcp lists them.
std::size_t unread_bytes_to(std::uint16_t port) {
  std::istringstream table(read_text("/proc/net/tcp"));
  std::string line;
  std::getline(table, line);  // the heading
  auto port_of = [](const std::string& address) {
    return std::stoul(address.substr(address.find(':') + 1), nullptr, 16);
  };
  std::size_t total = 0;
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string slot, local, remote, state, queues;
    if (!(fields >> slot >> local >> remote >> state >> queues) || state == "0A") continue;  // 0A: listening
    const auto colon = queues.find(':');
    if (port_of(local) == port) total += std::stoull(queues.substr(colon + 1), nullptr, 16);
    if (port_of(remote) == port) total += std::stoull(queues.substr(0, colon), nullptr, 16);
  }
  return total;
}

// CPU seconds the process has used so far (user and system).
double cpu_seconds(int pid) {
  std::string stat = read_text("/proc/" + std::to_string(pid) + "/stat");
  std::istringstream fields(stat.substr(stat.rfind(')') + 2));
  std::string field;
  long long user = 0, system = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14) user = std::stoll(field);
    if (i == 15) system = std::stoll(field);
  }
  return static_cast<double>(user + system) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

std::size_t resident_bytes(int pid) {
  std::istringstream status(read_text("/proc/" + std::to_string(pid) + "/status"));
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with("VmRSS:")) return std::stoull(line.substr(6)) * 1024;
  }
  return 0;
}

std::size_t count_of(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// This test process holds thousands of connections itself.
void raise_own_descriptor_limit() {
  rlimit limit{};
  ::getrlimit(RLIMIT_NOFILE, &limit);
  limit.rlim_cur = limit.rlim_max;
  ::setrlimit(RLIMIT_NOFILE, &limit);
}

// A server whose descriptors are limited to `soft`:`hard` before it starts.
ServerProcess limited_server(const std::filesystem::path& home, const std::string& limits,
                             std::map<std::string, std::string> env = {}) {
  return ServerProcess(home, std::move(env), {"--nofile=" + limits, ZENIP_BINARY, "server", "run"}, "/usr/bin/prlimit");
}

TEST(Pressure, MoreConnectionsThanDescriptorsLeaveTheServerAnswering) {
  raise_own_descriptor_limit();
  rlimit own{};
  ::getrlimit(RLIMIT_NOFILE, &own);
  if (own.rlim_cur < 3000) GTEST_SKIP() << "this test needs 3,000 descriptors of its own";
  TempDir dir;
  auto home = dir / "home";
  ServerProcess server = limited_server(home, "1024:1024");
  ASSERT_TRUE(server.wait_listening()) << server.log();
  auto address = server::socket::read_socket_file(home / "zenip.sock");
  const std::uint16_t http = http_port_in(home);

  std::vector<int> held;
  for (int i = 0; i < 1100; ++i) held.push_back(open_connection(http));
  for (int i = 0; i < 1100; ++i) {
    int fd = open_connection(address.port);
    held.push_back(fd);
  }
  ASSERT_TRUE(eventually([&] { return server.log().find("accept failed: ") != std::string::npos; })) << server.log();
  // Out of descriptors now: over two seconds, the accept loops wait instead of spinning.
  // The real duration is the thing tested: the processor time the server spends in it.
  double before = cpu_seconds(server.pid());
  std::this_thread::sleep_for(2s);
  EXPECT_LT(cpu_seconds(server.pid()) - before, 1.0);

  // The server accepts again as these close; the calls below wait for it.
  for (int fd : held) ::close(fd);
  EXPECT_EQ(LineClient::to(home).call("status").at("result").at("pid").to_number<int>(), server.pid());
  EXPECT_EQ(http_status_call(http), "HTTP/1.1 200 OK\r");
  // Logged once, not once per try.
  std::string log = server.log();
  EXPECT_GE(count_of(log, "accept failed: "), 1u) << log.substr(0, 4000);
  EXPECT_LE(count_of(log, "accept failed: "), 2u);  // one for each listener
}

TEST(Pressure, PastTheCapTheOldestIdleConnectionIsClosed) {
  raise_own_descriptor_limit();
  TempDir dir;
  auto home = dir / "home";
  // 1,024 descriptors: at most 512 HTTP connections.
  ServerProcess server = limited_server(home, "1024:1024");
  ASSERT_TRUE(server.wait_listening()) << server.log();
  const std::uint16_t http = http_port_in(home);
  std::vector<int> held;
  for (int i = 0; i < 600; ++i) {
    held.push_back(open_connection(http));
    // Real time between them is the thing tested: the server orders them by idle age.
    if (i < 10) std::this_thread::sleep_for(20ms);
  }
  EXPECT_TRUE(closed_within(held.front(), 30s));
  EXPECT_FALSE(closed_within(held.back(), 500ms));
  EXPECT_EQ(http_status_call(http), "HTTP/1.1 200 OK\r");
  for (int fd : held) ::close(fd);
}

TEST(Pressure, TheSoftDescriptorLimitIsRaisedToTheHardOne) {
  TempDir dir;
  auto home = dir / "home";
  ServerProcess server = limited_server(home, "256:2048");
  ASSERT_TRUE(server.wait_listening()) << server.log();
  rlimit limit{};
  ASSERT_EQ(::prlimit(server.pid(), RLIMIT_NOFILE, nullptr, &limit), 0);
  EXPECT_EQ(limit.rlim_cur, 2048u);
}

TEST(Pressure, AHalfHeaderIsClosedAtItsDeadline) {
  TempDir dir;
  auto home = dir / "home";
  // Two seconds instead of thirty: short, yet far longer than a whole request takes.
  ServerProcess server(home, {{"ZENIP_HEADER_WAIT_MS", "2000"}});
  ASSERT_TRUE(server.wait_listening()) << server.log();
  const std::uint16_t http = http_port_in(home);
  LineClient half(http);
  half.send("GET / HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(http) + "\r\nAccept: te");
  auto started = std::chrono::steady_clock::now();
  EXPECT_TRUE(half.closed_by_server(60s));
  EXPECT_LT(std::chrono::steady_clock::now() - started, 20s);  // its own deadline, not the usual 30 s
  // A whole request within the deadline is answered.
  EXPECT_EQ(http_status_call(http), "HTTP/1.1 200 OK\r");
}

TEST(Pressure, AHalfBodyIsClosedAtItsDeadline) {
  TempDir dir;
  auto home = dir / "home";
  ServerProcess server(home, {{"ZENIP_HEADER_WAIT_MS", "2000"}});
  ASSERT_TRUE(server.wait_listening()) << server.log();
  const std::uint16_t http = http_port_in(home);
  LineClient half(http);
  half.send("POST /api/rpc HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(http) +
            "\r\nContent-Type: application/json\r\nContent-Length: 100\r\n\r\n{\"method\":");
  auto started = std::chrono::steady_clock::now();
  EXPECT_TRUE(half.closed_by_server(60s));
  EXPECT_LT(std::chrono::steady_clock::now() - started, 20s);
  EXPECT_EQ(http_status_call(http), "HTTP/1.1 200 OK\r");
}

// The pages' channel idles by design: past the requests' deadline, and past its own
// idle time while the page answers its pings, it still carries the next event; a page
// that answers nothing (gone without a word) is closed after its idle time.
TEST(Pressure, AnIdleChannelOutlivesTheRequestsDeadline) {
  TempDir dir;
  auto home = dir / "home";
  ServerProcess server(home, {{"ZENIP_HEADER_WAIT_MS", "2000"}, {"ZENIP_CHANNEL_IDLE_MS", "800"}});
  ASSERT_TRUE(server.wait_listening()) << server.log();
  const std::uint16_t http = http_port_in(home);
  server::http::testing::PageClient page(http);
  ASSERT_EQ(json::parse(page.read()).at("type").as_string(), "hello");
  server::http::testing::PageClient silent(http);
  ASSERT_EQ(json::parse(silent.read()).at("type").as_string(), "hello");
  // The page reads on (answering pings as a browser does) while nothing comes.
  std::string next;
  std::thread reader([&] {
    try {
      next = page.read();
    } catch (const std::exception& error) {
      next = std::string("closed: ") + error.what();
    }
  });
  // A half header opened with the channel is closed at the deadline; then one sweep more.
  LineClient half(http);
  half.send("GET / HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(http) + "\r\nAccept: te");
  EXPECT_TRUE(half.closed_by_server(60s));
  LineClient after(http);
  after.send("GET / HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(http) + "\r\nAccept: te");
  EXPECT_TRUE(after.closed_by_server(60s));
  EXPECT_TRUE(LineClient::to(home).call("session.create", json::object{{"name", "late"}}).as_object().contains("result"));
  reader.join();
  ASSERT_FALSE(next.starts_with("closed")) << next;
  EXPECT_EQ(json::parse(next).at("type").as_string(), "event") << next;
  // The silent page, which read nothing for longer than twice its idle time, was closed
  // before the event came: it reads the end (within its 10 s limit), no event.
  const auto silent_from = std::chrono::steady_clock::now();
  std::string silent_got;
  try {
    silent_got = silent.read();
  } catch (const std::exception&) {
  }
  EXPECT_EQ(silent_got, "");
  EXPECT_LT(std::chrono::steady_clock::now() - silent_from, 5s) << "the silent page was not closed";
}

TEST(Pressure, AStaleSocketFileWithAFreeLockIsReplacedAtOnce) {
  TempDir dir;
  auto home = dir / "home";
  std::filesystem::create_directories(home);
  // Another program now listens at the port the file names.
  server::socket::Fd other = server::socket::listen_loopback(0);
  const std::uint16_t taken = server::socket::local_port(other.get());
  const std::string stale = std::to_string(taken) + " " + std::string(64, 'a') + "\n";
  write_text(home / "zenip.sock", stale);
  auto started = std::chrono::steady_clock::now();
  ServerProcess server(home);
  ASSERT_TRUE(server.wait_listening()) << server.log();
  EXPECT_LT(std::chrono::steady_clock::now() - started, 8s);  // no wait for the 10 s of a live server's claim
  EXPECT_NE(read_text(home / "zenip.sock"), stale);
  EXPECT_NO_THROW(LineClient::to(home).call("status"));
}

TEST(Pressure, AClientThatNeverReadsIsNotReadEither) {
  TempDir dir;
  auto home = dir / "home";
  ServerProcess server(home);
  ASSERT_TRUE(server.wait_listening()) << server.log();
  auto client = LineClient::to(home);
  ASSERT_NO_THROW(client.call("status"));
  const std::size_t before = resident_bytes(server.pid());

  constexpr int requests = 200000;
  std::string all;
  for (int i = 0; i < requests; ++i) all += R"({"id":"r","method":"status"})" "\n";
  std::thread writer([&] { client.send(all); });
  // The real duration is the thing tested: how far the server grows while the client
  // writes for three seconds and reads nothing. Without the bound the replies queued
  // here pass 60 MiB.
  std::this_thread::sleep_for(3s);
  const std::size_t grown = resident_bytes(server.pid()) - std::min(before, resident_bytes(server.pid()));
  EXPECT_LT(grown, std::size_t{24} << 20) << "grew by " << grown;

  // Reading them, the client gets every reply: reading resumes as they drain.
  int replies = 0;
  while (replies < requests) {
    auto line = client.read_line(30s);
    if (!line) break;
    ++replies;
  }
  writer.join();
  EXPECT_EQ(replies, requests);
}

TEST(Pressure, UnfinishedLinesOverAllConnectionsAreCapped) {
  TempDir dir;
  auto home = dir / "home";
  ServerProcess server(home);
  ASSERT_TRUE(server.wait_listening()) << server.log();
  const std::string part(48u << 20, 'x');  // three of them pass the cap over all connections
  std::vector<LineClient> clients;
  for (int i = 0; i < 2; ++i) {
    clients.push_back(LineClient::to(home));
    clients.back().send(part);
  }
  // Held by the server, to their last byte, before the third begins: then the third
  // is the one that passes the cap.
  const std::uint16_t port = server::socket::read_socket_file(home / "zenip.sock").port;
  ASSERT_TRUE(eventually([&] { return unread_bytes_to(port) == 0; }));
  auto third = LineClient::to(home);
  std::thread writer([&] {
    try {
      third.send(part);
    } catch (...) {
    }
  });
  auto reply = third.read_line(30s);
  writer.join();
  ASSERT_TRUE(reply);
  EXPECT_NE(reply->find(R"("code":"invalid_request")"), std::string::npos) << *reply;
  EXPECT_NE(reply->find("too many unfinished request lines"), std::string::npos) << *reply;
  EXPECT_NO_THROW(LineClient::to(home).call("status"));
  const std::size_t resident = resident_bytes(server.pid());
  EXPECT_LT(resident, std::size_t{400} << 20);
}

}  // namespace
}  // namespace zenip::testing
