// The request client over a real socket pair: framing, ids, reply matching and errors,
// and the schedule of tries after a background start.
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <thread>

#include "client/connection.hpp"
#include "core/error.hpp"
#include "support/scoped.hpp"
#include "support/socket_pair.hpp"

namespace zenip::client {
namespace {

// Tests the request client against a Pair, whose far end plays the server: a test queues reply
// bytes with answer(), sends a request and compares the result or the bytes the far end received.
// Replies can be queued ahead because the ids are predictable, starting at "1" on each new
// connection. Failures are compared as text, and those that carry an error body from the server
// get the prefix "body", which sets them apart from errors made by the client. The retry tests
// pass in their own try and sleep functions, so they take no real time.
std::string failure_with_body(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const Error& error) {
    if (error.body()) return "body " + error.body()->code + " " + error.body()->message;
    return error.message();
  }
  return "(no failure)";
}

TEST(Request, WritesTheEnvelopeWithIdsFromOneAndReadsItsResult) {
  Pair pair;
  // Both replies are there before the first request, so the client may read them in one go and
  // must keep the bytes after the first line for the second request.
  pair.answer("{\"id\":\"1\",\"result\":{\"a\":1}}\n{\"id\":\"2\",\"result\":[]}\n");
  json::value first = send_request(*pair.client, "clock.show", nullptr);
  EXPECT_EQ(json::to_compact(first), "{\"a\":1}");
  json::value second = send_request(*pair.client, "config.get", json::object{{"key", "server.port"}});
  EXPECT_EQ(json::to_compact(second), "[]");
  EXPECT_EQ(pair.received(),
            "{\"id\":\"1\",\"method\":\"clock.show\",\"params\":null}\n"
            "{\"id\":\"2\",\"method\":\"config.get\",\"params\":{\"key\":\"server.port\"}}\n");
}

TEST(Request, SkipsForeignIdsBlankLinesAndNonObjects) {
  Pair pair;
  // None of the lines before the last answers request "1": the number 7 is no text id, one line
  // has no id, and the error belongs to "0", so it must not be raised here.
  pair.answer(
      "\n   \r\n[1,2]\n{\"id\":7,\"result\":1}\n{\"result\":2}\n{\"id\":\"0\",\"error\":{\"code\":\"invalid_request\","
      "\"message\":\"x\"}}\n{\"id\":\"1\",\"result\":\"mine\"}\r\n");
  EXPECT_EQ(json::to_compact(send_request(*pair.client, "status", nullptr)), "\"mine\"");
}

TEST(Request, ReplyWithoutResultOrErrorIsNull) {
  Pair pair;
  pair.answer("{\"id\":\"1\"}");  // the last line counts without its line feed
  pair.end_answers();
  EXPECT_TRUE(send_request(*pair.client, "status", nullptr).is_null());
}

TEST(Request, ErrorRepliesAndBrokenStreams) {
  // The expected text is only the start of the message, since the parser's own details may follow.
  struct Case {
    std::string lines;
    std::string expected;
  };
  // An error wins over a result in the same reply, and "error":null still counts as an error, one
  // that can't be decoded. A reply with the foreign id "2" is skipped, so there the failure is the
  // end of the stream.
  const Case cases[] = {
      {"{\"id\":\"1\",\"error\":{\"code\":\"unknown_method\",\"message\":\"unknown method `x`\"}}\n",
       "body unknown_method unknown method `x`"},
      {"{\"id\":\"1\",\"error\":{\"code\":\"c\",\"message\":\"m\"},\"result\":1}\n", "body c m"},
      {"{\"id\":\"1\",\"error\":null}\n", "invalid type: null, expected struct ErrorBody"},
      {"{\"id\":\"1\",\"error\":{\"message\":\"m\"}}\n", "missing field `code`"},
      {"{\"id\":\"1\",\"result\":tru}\n", "parsing server response: "},
      {"{\"id\":\"2\",\"result\":1}\n", "the zenip server closed the connection"},
      {"{\"id\":\"1\",\"result\":\"\xff\"}\n", "stream did not contain valid UTF-8"},
  };
  for (const auto& c : cases) {
    Pair pair;
    pair.answer(c.lines);
    // Without this the client would go on waiting for its reply in the case that holds only a
    // foreign id.
    pair.end_answers();
    std::string message = failure_with_body([&] { send_request(*pair.client, "status", nullptr); });
    EXPECT_TRUE(message.starts_with(c.expected)) << c.lines << " gave " << message;
  }
}

TEST(Request, WritingToAClosedConnectionNamesTheSocket) {
  Pair pair;
  // Writing to a socket whose peer is gone raises SIGPIPE by default, which would end the whole
  // test program; here it must come back as an Error.
  pair.close_peer();
  std::string message = failure_with_body([&] { send_request(*pair.client, "status", nullptr); });
  EXPECT_TRUE(message.starts_with("writing to the zenip socket: ")) << message;
}

TEST(Request, LinesLongerThanTheBufferArriveWhole) {
  Pair pair;
  std::string big(50000, 'x');
  // Sent from a second thread, because 50000 bytes may not fit into the socket's buffer and the
  // write would then block until the client reads.
  std::thread server([&] { pair.answer("{\"id\":\"1\",\"result\":\"" + big + "\"}\n"); });
  json::value result = send_request(*pair.client, "status", nullptr);
  server.join();
  EXPECT_EQ(result.as_string(), big);
}

TEST(Request, DocumentPathsAreSentAbsolute) {
  testing::TempDir dir;
  testing::write_text(dir / "page.md", "# x\n");
  std::filesystem::path old = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  Pair pair;
  pair.answer("{\"id\":\"1\",\"result\":null}\n");
  // The target is given relative to the working folder, but the server runs in another one, so the
  // client has to send the full path.
  send_request(*pair.client, "document.get", json::object{{"target", "page.md"}});
  std::filesystem::current_path(old);
  EXPECT_EQ(pair.received(), "{\"id\":\"1\",\"method\":\"document.get\",\"params\":{\"target\":\"" +
                                 (dir / "page.md").string() + "\"}}\n");
}

TEST(Status, AnswerThatIsNoStatusFailsWhileDecoding) {
  Pair pair;
  // The reply is well formed, so the request itself succeeds. Only turning the result into a
  // status fails, as the version is a number.
  pair.answer("{\"id\":\"1\",\"result\":{\"version\":1}}\n");
  std::string message = failure_with_body([&] { fetch_status(*pair.client); });
  EXPECT_TRUE(message.starts_with("decoding server response: ")) << message;
}

TEST(Retries, TwentyMillisecondsForTenTriesThenSixty) {
  // The argument counts tries from 0, so 0 to 9 are the ten short pauses and 10 is the first long
  // one.
  EXPECT_EQ(retry_delay(0).count(), 20);
  EXPECT_EQ(retry_delay(9).count(), 20);
  EXPECT_EQ(retry_delay(10).count(), 60);
  EXPECT_EQ(retry_delay(99).count(), 60);
}

TEST(Retries, TheTwelfthTryComesAfterThreeHundredTwentyMilliseconds) {
  unsigned tries = 0;
  std::chrono::milliseconds slept{0};
  auto connection = connect_with_retries(
      [&]() -> std::optional<ServerConnection> {
        if (++tries < 12) return std::nullopt;
        // Stands in for a connection without opening a descriptor.
        return ServerConnection(-1);
      },
      [&](std::chrono::milliseconds pause) { slept += pause; });
  EXPECT_EQ(tries, 12u);
  // There is a pause before each try, the first included: 12 tries make 12 pauses, 10 * 20 + 2 *
  // 60 = 320. Pausing only between tries would give 260.
  EXPECT_EQ(slept.count(), 320);
}

TEST(Retries, AHundredFailedTriesPointAtTheServerLog) {
  testing::ScopedEnv home("ZENIP_HOME", "/h/home");
  unsigned tries = 0;
  std::chrono::milliseconds slept{0};
  std::string message = failure_with_body([&] {
    connect_with_retries([&]() -> std::optional<ServerConnection> { ++tries; return std::nullopt; },
                         [&](std::chrono::milliseconds pause) { slept += pause; });
  });
  EXPECT_EQ(tries, 100u);
  // 200 + 5400 = 5600 milliseconds in all before the client gives up.
  EXPECT_EQ(slept.count(), 10 * 20 + 90 * 60);
  EXPECT_EQ(message, "could not reach a zenip server, see /h/home/zenip-server.log");
}

TEST(Connect, NoSocketFileNamesThePathAndTheCause) {
  testing::TempDir home;
  testing::ScopedEnv zenip_home("ZENIP_HOME", home.path().string());
  std::string message = failure_with_body([] { connect_server(); });
  EXPECT_EQ(message, "connecting to " + (home / "zenip.sock").string() + ": No such file or directory");
}

TEST(Connect, APortThatRefusesNamesThePathAndTheCause) {
  testing::TempDir home;
  testing::ScopedEnv zenip_home("ZENIP_HOME", home.path().string());
  // A port that was just free: bind, read it, close.
  int probe = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The port in the address is 0, so the system picks a free one, and getsockname then tells
  // which.
  ASSERT_EQ(::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  socklen_t length = sizeof address;
  ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(probe);
  // The file holds the port and a token, parted by a space. It is given mode 0600 next, because a
  // file that others may write is refused before any connection is tried.
  testing::write_text(home / "zenip.sock", std::to_string(ntohs(address.sin_port)) + " tok\n");
  ::chmod((home / "zenip.sock").c_str(), 0600);
  std::string message = failure_with_body([] { connect_server(); });
  EXPECT_EQ(message, "connecting to " + (home / "zenip.sock").string() + ": Connection refused");
}

}  // namespace
}  // namespace zenip::client
