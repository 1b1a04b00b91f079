// The key request on the server's socket, against a small loopback stand-in that
// publishes zenip.sock and answers as told; and which pages may ask at all.
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include "desktop/app_key.hpp"
#include "support/scoped.hpp"

namespace zenip::desktop {
namespace {

using zenip::testing::ScopedEnv;
using zenip::testing::TempDir;

// Accepts one connection, records what came, answers `reply` and closes.
class KeyServer {
 public:
  // Port 0 lets the system pick a free port, which getsockname then reads back. The socket listens
  // before the constructor returns, so a client may connect even if the thread hasn't reached
  // accept yet.
  explicit KeyServer(std::string reply) : reply_(std::move(reply)) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(fd_, 4);
    socklen_t size = sizeof address;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size);
    port = ntohs(address.sin_port);
    thread_ = std::thread([this] {
      int connection = ::accept(fd_, nullptr, nullptr);
      if (connection < 0) return;
      char buffer[512];
      // Reads until the second line feed, which ends the request after the token line. While there
      // is no first one, npos + 1 wraps to 0 and the search simply finds nothing. For
      // "tok3n\n{…}\n" the first stands at 5, so the second is sought from 6.
      while (received.find("\n", received.find('\n') + 1) == std::string::npos) {
        ssize_t got = ::recv(connection, buffer, sizeof buffer, 0);
        if (got <= 0) break;
        received.append(buffer, static_cast<std::size_t>(got));
      }
      ::send(connection, reply_.data(), reply_.size(), MSG_NOSIGNAL);
      ::close(connection);
    });
  }
  // The shutdown ends an accept that still waits when no client came, so join returns. The
  // descriptor is closed after the join, because the thread may use it until then.
  ~KeyServer() {
    ::shutdown(fd_, SHUT_RDWR);
    thread_.join();
    ::close(fd_);
  }
  std::uint16_t port = 0;
  // Filled by the thread without a lock. The test reads it after fetch_app_key has returned the
  // key, which is sent after the last append.
  std::string received;

 private:
  int fd_ = -1;
  std::string reply_;
  std::thread thread_;
};

class AppKeyTest : public ::testing::Test {
 protected:
  void publish(const std::string& text) {
    zenip::testing::write_text(sock(), text);
    std::filesystem::permissions(sock(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  }
  std::filesystem::path sock() const { return root.path() / "zenip.sock"; }
  TempDir root;
  ScopedEnv home{"ZENIP_HOME", root.path().string()};
};

TEST_F(AppKeyTest, SendsTheFixedRequestAndTakesTheKey) {
  std::string key(64, 'a');
  // The answer carries another id than the request's "key" and is taken all the same.
  KeyServer server(R"({"id":"other","result":{"key":")" + key + "\"}}\n");
  // A plus sign before the port is accepted.
  publish("+" + std::to_string(server.port) + " tok3n\n");
  auto fetched = fetch_app_key();
  ASSERT_TRUE(fetched) << fetched.error();
  EXPECT_EQ(*fetched, key);
  EXPECT_EQ(server.received, "tok3n\n{\"id\":\"key\",\"method\":\"app.key\",\"params\":{}}\n");
}

TEST_F(AppKeyTest, PassesOnEveryFailure) {
  struct Case {
    std::string reply;
    std::string error;
  };
  // The server's own message is passed on unchanged, even an empty one. An answer without key or
  // error gets a fixed text. A connection closed without a byte leaves an empty text, which isn't
  // JSON; only the start of that error is compared, as the parser's words follow.
  const Case cases[] = {
      {R"({"id":"key","error":{"code":"forbidden","message":"only the zenip app gets the key"}})" "\n",
       "only the zenip app gets the key"},
      {R"({"error":{"message":""}})" "\n", ""},
      {R"({"result":{}})" "\n", "the server handed out no key"},
      {"", "not JSON: "},
  };
  for (const auto& c : cases) {
    KeyServer server(c.reply);
    publish(std::to_string(server.port) + " t\n");
    auto fetched = fetch_app_key();
    ASSERT_FALSE(fetched);
    EXPECT_TRUE(fetched.error().starts_with(c.error)) << fetched.error();
    // Any text starts with an empty one, so this row needs the exact comparison as well.
    if (c.error.empty()) {
      EXPECT_EQ(fetched.error(), "");
    }
  }
}

TEST_F(AppKeyTest, NamesTheSocketFileWhenItIsNoUse) {
  struct Case {
    std::string text;
    std::string why;
  };
  // The port is judged before the token, so an empty file lacks a port. 70000 is past 65535, the
  // highest port. No server runs here: the file's text alone decides.
  const Case cases[] = {{"4488\n", "no token"}, {"70000 t\n", "no port"}, {"-1 t\n", "no port"}, {"", "no port"}};
  for (const auto& c : cases) {
    publish(c.text);
    EXPECT_EQ(fetch_app_key().error(), sock().string() + ": " + c.why) << c.text;
  }
  std::filesystem::remove(sock());
  // What follows the path is the system's reason for the missing file, so just the start is
  // compared.
  EXPECT_TRUE(fetch_app_key().error().starts_with(sock().string() + ": ")) << fetch_app_key().error();
}

// An empty result means the page may ask. The host is compared as written: localhost is refused
// although the server listens on 127.0.0.1. Before the server's address is known, even its own
// page is refused.
TEST(AppKeyPages, OnlyTheServersOwnPagesMayAsk) {
  std::optional<Url> server = *parse_absolute("http://127.0.0.1:4488/");
  EXPECT_EQ(refuse_key_for(std::nullopt, "http://127.0.0.1:4488/"), "the server has not answered yet");
  EXPECT_EQ(refuse_key_for(server, "http://127.0.0.1:4488/d/1"), std::nullopt);
  EXPECT_EQ(refuse_key_for(server, "http://localhost:4488/d/1"), "only the server's pages get the key");
  EXPECT_EQ(refuse_key_for(server, "https://example.com/"), "only the server's pages get the key");
  EXPECT_EQ(refuse_key_for(server, "data:text/html,x"), "only the server's pages get the key");
}

}  // namespace
}  // namespace zenip::desktop
