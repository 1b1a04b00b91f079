#pragma once
// A connected socket pair: one end is the client's connection, the other the test's,
// which writes the reply lines a server would send and reads what the client sent.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "client/connection.hpp"

namespace zenip::client {

struct Pair {
  Pair() {
    int fds[2];
    EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
    client = std::make_unique<ServerConnection>(fds[0]);
    peer = fds[1];
  }
  ~Pair() {
    if (peer >= 0) ::close(peer);
  }
  void answer(const std::string& bytes) const { ASSERT_EQ(::write(peer, bytes.data(), bytes.size()), ssize_t(bytes.size())); }
  // The server's side ends its output; the client may still write.
  void end_answers() const { ::shutdown(peer, SHUT_WR); }
  void close_peer() {
    ::close(peer);
    peer = -1;
  }
  std::string received() const {
    std::string text;
    char buffer[4096];
    ssize_t got = ::recv(peer, buffer, sizeof buffer, MSG_DONTWAIT);
    if (got > 0) text.assign(buffer, static_cast<std::size_t>(got));
    return text;
  }
  std::unique_ptr<ServerConnection> client;
  int peer = -1;
};


}  // namespace zenip::client
