// The front door on a real loopback socket: RPC over HTTP, body limits, the guard's
// marks, the book file routes and the pages' WebSocket.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <thread>

#include "support/beast_client.hpp"
#include "core/json.hpp"
#include "core/text.hpp"
#include "support/eventually.hpp"
#include "support/front_server.hpp"
#include "model/events/event.hpp"
#include "server/app_key.hpp"
#include "server/features.hpp"
#include "server/state/commit.hpp"

namespace zenip::server::http::testing {
namespace {

// Starts a server for each test and speaks to it over its loopback port, as a browser or a script
// would. send_request() carries the ordinary requests, RawConnection those where the bytes on the
// wire matter, and PageClient plays an open page on the WebSocket. The tests also reach into
// server.state, to put documents in place or to see what a page's message changed. The server
// handles its sockets apart from the test's thread, so such changes are awaited with eventually()
// and not read at once.
const Headers json_body = {{"content-type", "application/json"}};

// Headers passed here replace the JSON content type and are not added to it. A test that wants one
// more header starts from a copy of json_body.
Reply rpc(const FrontServer& server, const std::string& body, Headers headers = json_body) {
  return send_request(server.port(), "POST", "/api/rpc", headers, body);
}

TEST(FrontDoorRpc, CallsTheDispatcherInBothForms) {
  FrontServer server;
  // A call may be an object or an array that starts with the method. An "id" and null "params" are
  // accepted too.
  for (const char* body : {R"({"method":"status"})", R"(["status"])", R"({"id":7,"method":"status","params":null})"}) {
    SCOPED_TRACE(body);
    auto reply = rpc(server, body);
    EXPECT_EQ(reply.status, 200u);
    EXPECT_EQ(reply.header("content-type"), "application/json");
    EXPECT_EQ(reply.header("x-content-type-options"), "nosniff");
    EXPECT_EQ(reply.header("content-security-policy"), "frame-ancestors 'self'");
    auto answer = json::parse(reply.body).as_object();
    // The result is the only member: an "id" in the call is not sent back.
    ASSERT_EQ(answer.size(), 1u);
    EXPECT_EQ(answer.at("result").at("url").as_string(), server.url);
  }
}

TEST(FrontDoorRpc, RefusesBodiesAndAnswersErrors) {
  FrontServer server;
  struct Case {
    const char* name;
    Headers headers;
    std::string body;
    unsigned status;
  };
  // The statuses follow how far a call gets: 415 for a body not declared as JSON, 400 for text
  // that is not one JSON value, 422 for JSON that is no call, and 404 for a method that HTTP does
  // not offer. An empty body is unreadable JSON, so it is 400, while "[]" reads well and is 422.
  const std::vector<Case> cases = {
      {"text/plain", {{"content-type", "text/plain"}}, R"({"method":"status"})", 415},
      {"no content type", {}, R"({"method":"status"})", 415},
      {"+json subtype", {{"content-type", "application/x+json; charset=utf-8"}}, R"({"method":"status"})", 200},
      {"cut off", json_body, R"({"method":"sta)", 400},
      {"text after the value", json_body, R"({"method":"status"} x)", 400},
      {"empty", json_body, "", 400},
      {"no method", json_body, R"({"params":{}})", 422},
      {"method no string", json_body, R"({"method":7})", 422},
      {"empty array", json_body, "[]", 422},
      {"a number", json_body, "7", 422},
      {"a string", json_body, R"("status")", 422},
      {"the key is the socket's", json_body, R"({"method":"app.key"})", 404},
      {"unknown method", json_body, R"({"method":"nothing.here"})", 404},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto reply = rpc(server, c.body, c.headers);
    EXPECT_EQ(reply.status, c.status);
    EXPECT_EQ(reply.header("x-content-type-options"), "nosniff");
  }
  auto unknown = json::parse(rpc(server, R"({"method":"app.key"})").body);
  // The refusal uses the words for an unknown method, although app.key exists elsewhere. Answering
  // it here would give each HTTP caller the key that the human's methods ask for.
  EXPECT_EQ(json::to_compact(unknown), R"({"error":{"code":"unknown_method","message":"unknown method `app.key`"}})");
  EXPECT_EQ(send_request(server.port(), "GET", "/api/rpc").status, 405u);
  EXPECT_EQ(send_request(server.port(), "GET", "/api/rpc").header("allow"), "POST");
}

TEST(FrontDoorRpc, BodyLimitIsTwoMebibytes) {
  FrontServer server;
  std::string body = R"({"method":"status"})";
  // Spaces after a JSON value are allowed, so padding brings the body to exactly 2 * 1024 * 1024
  // bytes without changing the call. The limit is inclusive: this size passes, and the one space
  // added below is too much.
  body.resize(2'097'152, ' ');
  EXPECT_EQ(rpc(server, body).status, 200u);
  body += ' ';
  auto refused = rpc(server, body);
  EXPECT_EQ(refused.status, 413u);
  // The refusal for size still carries the guard's headers, because the guard had let the request
  // pass.
  EXPECT_EQ(refused.header("x-content-type-options"), "nosniff");
}

TEST(FrontDoorRpc, HumanOnlyMethodsNeedTheKeyOnceHandedOut) {
  FrontServer server;
  // The parameters are left empty on purpose. A call that gets past the key check then fails for
  // another reason, so the tests below ask only whether the code is "forbidden".
  const std::string decide = R"({"method":"permission.decide","params":{}})";
  // Expects an error answer: at() throws if the call succeeded, which fails the test.
  auto code_of = [](const Reply& reply) {
    auto answer = json::parse(reply.body);
    return std::string(answer.at("error").at("code").as_string());
  };
  // Not required yet: dispatched without looking at the header, even a wrong one.
  Headers wrong = json_body;
  wrong.emplace_back("x-zenip-app-key", std::string(64, '0'));
  EXPECT_NE(code_of(rpc(server, decide, wrong)), "forbidden");
  // What the server reports is what it enforces, before and after the hand-out.
  auto reported = [&] {
    return json::parse(rpc(server, R"({"method":"status"})").body).at("result").at("app_key_required").as_bool();
  };
  EXPECT_FALSE(reported());

  // Turns the requirement on for this server. What must hold before the hand-out has to be checked
  // above this line, as nothing here turns it off again.
  hand_out_app_key(server.state->features().desktop_app_key);
  EXPECT_TRUE(reported());
  auto without = rpc(server, decide);
  EXPECT_EQ(without.status, 403u);
  EXPECT_EQ(without.body, R"({"error":{"code":"forbidden","message":"only the human decides this, in the zenip app"}})");
  // The member that makes a call the human's decides alone, before the rest is read.
  for (const char* incomplete : {R"({"method":"settings.set","params":{"key":"plugins.trusted","caller":5}})",
                                 R"({"method":"agent.control","params":{"session":"s1","name":"agent","permission":"full"}})"}) {
    auto refused = rpc(server, incomplete);
    EXPECT_EQ(refused.status, 403u) << incomplete << ": " << refused.body;
  }
  // A key that is present but wrong gets its own message, so the app can tell an old key from a
  // missing one.
  auto stale = rpc(server, decide, wrong);
  EXPECT_EQ(stale.status, 403u);
  EXPECT_EQ(json::parse(stale.body).at("error").at("message").as_string(),
            "the zenip app's key is out of date, the server restarted");
  Headers not_text = json_body;
  not_text.emplace_back("x-zenip-app-key", "caf\xc3\xa9");
  // A header value with bytes outside ASCII counts as no key at all, so the message is the one for
  // a missing key and not the one for an old key.
  EXPECT_EQ(json::parse(rpc(server, decide, not_text).body).at("error").at("message").as_string(),
            "only the human decides this, in the zenip app");
  Headers right = json_body;
  right.emplace_back("x-zenip-app-key", server.state->features().desktop_app_key.key);
  // The same call with the right key gets past the check, and stops later at its empty parameters.
  EXPECT_NE(code_of(rpc(server, decide, right)), "forbidden");
  // Other methods never look at the key.
  EXPECT_EQ(rpc(server, R"({"method":"status"})").status, 200u);
}

// One connection spoken to in raw bytes: what goes on the wire, head and framing, is
// what these tests look at.
class RawConnection {
 public:
  // Does not throw or fail the test itself when the connection cannot be made. The result is kept
  // for connected(), which a test asserts before it relies on the answers.
  explicit RawConnection(std::uint16_t port) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    timeval wait{30, 0};  // a server that never answers fails the test instead of hanging it
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
  }
  ~RawConnection() { ::close(fd_); }
  bool connected() const { return connected_; }
  // MSG_NOSIGNAL turns writing to a connection the server has closed into an error; otherwise the
  // signal would end the whole test program. The assertion leaves only this method, so the test
  // goes on after a failure here.
  void send(const std::string& bytes) { ASSERT_EQ(::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL), ssize_t(bytes.size())); }
  // Reads until `count` bytes came or the server closed; the bytes read.
  std::string read_up_to(std::size_t count) {
    // One recv may bring more than was asked for. What is left over stays in pending_ for the next
    // call, and a call that finds enough there does not touch the socket.
    while (pending_.size() < count) {
      char chunk[4096];
      ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
      if (n <= 0) {
        // Zero is an orderly close by the server. A negative result is an error or the 30 seconds
        // running out, and must not pass for a close.
        closed_ = n == 0;
        break;
      }
      pending_.append(chunk, std::size_t(n));
    }
    // Shorter than `count` when the connection ended or timed out first, and empty when nothing
    // came at all. Callers tell the end of the data by that.
    std::string taken = pending_.substr(0, count);
    pending_.erase(0, taken.size());
    return taken;
  }
  // One answer's head (up to its blank line) and then the body its Content-Length names.
  std::pair<std::string, std::string> read_answer(bool with_body = true) {
    std::string head;
    // Takes one byte at a time so that it stops right behind the blank line and leaves the body in
    // pending_. The bytes come from that buffer, so this does not mean one system call for each.
    while (head.find("\r\n\r\n") == std::string::npos) {
      std::string byte = read_up_to(1);
      // The server closed or went silent in the middle of the head. The part that came is
      // returned, so the test can show it in its message.
      if (byte.empty()) return {head, ""};
      head += byte;
    }
    std::size_t length = 0;
    // "Content-Length: " is 16 characters long, and stoul stops at the line's end. The search is
    // exact about case and matches the server's spelling; without the header the length stays 0
    // and no body is read.
    if (auto at = head.find("Content-Length: "); at != std::string::npos) length = std::stoul(head.substr(at + 16));
    // An answer to HEAD names a length but sends no body. Reading one would wait for bytes that do
    // not come, so that caller passes false.
    return {head, with_body ? read_up_to(length) : ""};
  }
  // Whether the server closed the connection with nothing more sent.
  bool closed_with_nothing_more() { return read_up_to(1).empty() && closed_; }

 private:
  int fd_;
  bool connected_ = false;
  // Set only by an orderly close. closed_with_nothing_more() needs it, since an empty read alone
  // could also be a timeout.
  bool closed_ = false;
  // Received but not yet handed out. Head, body and the start of a next answer can arrive in one
  // chunk, so each read has to go through here.
  std::string pending_;
};

// An empty `connection` leaves the header out, which is how the version's default is tested. The
// length is taken from the body, because the server finds the end of the request by it.
std::string status_request(std::uint16_t port, const char* version, const char* connection) {
  const std::string body = R"({"method":"status"})";
  std::string request = std::string("POST /api/rpc ") + version + "\r\nHost: 127.0.0.1:" + std::to_string(port) +
                        "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) + "\r\n";
  if (*connection) request += std::string("Connection: ") + connection + "\r\n";
  return request + "\r\n" + body;
}

TEST(FrontDoorWire, TheHeadSaysWhetherTheConnectionStays) {
  FrontServer server;
  struct Case {
    const char* version;
    const char* connection;  // the request's Connection header, "" for none
    const char* start;
    const char* connection_line;  // the answer's, "" for none
    bool stays;
  };
  // The answer names only what departs from the version's default: 1.1 stays open unless told to
  // close, 1.0 closes unless told to stay. So the first and third rows both expect no Connection
  // line, yet one connection stays and the other ends.
  const std::vector<Case> cases = {
      {"HTTP/1.1", "", "HTTP/1.1 200 OK\r\n", "", true},
      {"HTTP/1.1", "close", "HTTP/1.1 200 OK\r\n", "Connection: close\r\n", false},
      {"HTTP/1.0", "", "HTTP/1.0 200 OK\r\n", "", false},
      {"HTTP/1.0", "keep-alive", "HTTP/1.0 200 OK\r\n", "Connection: keep-alive\r\n", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.version) + " " + c.connection);
    RawConnection connection(server.port());
    ASSERT_TRUE(connection.connected());
    connection.send(status_request(server.port(), c.version, c.connection));
    auto [head, body] = connection.read_answer();
    EXPECT_TRUE(head.starts_with(c.start)) << head;
    EXPECT_NE(head.find("content-type: application/json\r\n"), std::string::npos) << head;
    EXPECT_NE(head.find("x-content-type-options: nosniff\r\n"), std::string::npos) << head;
    // The blank line in the search makes this the last header. If the server sent fewer bytes than
    // it named, the body read would be shorter and the number would not be found.
    EXPECT_NE(head.find("Content-Length: " + std::to_string(body.size()) + "\r\n\r\n"), std::string::npos) << head;
    // Compares two yes-or-no answers: the header is there exactly when the case names a line for
    // it.
    EXPECT_EQ(head.find("Connection:") != std::string::npos, *c.connection_line != '\0') << head;
    if (*c.connection_line) {
      EXPECT_NE(head.find(c.connection_line), std::string::npos) << head;
    }
    EXPECT_EQ(json::parse(body).at("result").at("url").as_string(), server.url);
    if (c.stays) {
      // A second request on the same connection is the proof that it stayed. It also shows that
      // the first answer's framing left no stray bytes, which would come before this status line.
      connection.send(status_request(server.port(), c.version, c.connection));
      auto [again, again_body] = connection.read_answer();
      EXPECT_TRUE(again.starts_with(c.start)) << again;
      EXPECT_EQ(json::parse(again_body).at("result").at("url").as_string(), server.url);
    } else {
      EXPECT_TRUE(connection.closed_with_nothing_more());
    }
  }
}

TEST(FrontDoorWire, AHeadAnswerNamesTheLengthAndSendsNoBody) {
  FrontServer server;
  const std::string host = "\r\nHost: 127.0.0.1:" + std::to_string(server.port()) + "\r\n";
  // The GET comes first to learn how long the body is. Both requests ask for the connection to be
  // closed, so that the end of the second answer can be seen.
  RawConnection got(server.port());
  got.send("GET /api/rpc HTTP/1.1" + host + "Connection: close\r\n\r\n");
  auto [get_head, get_body] = got.read_answer();
  ASSERT_TRUE(get_head.starts_with("HTTP/1.1 405 Method Not Allowed\r\n")) << get_head;
  // With an empty body the HEAD answer would name a length of 0, and the comparison below would
  // show little.
  ASSERT_FALSE(get_body.empty());

  RawConnection headed(server.port());
  headed.send("HEAD /api/rpc HTTP/1.1" + host + "Connection: close\r\n\r\n");
  auto [head, none] = headed.read_answer(false);
  EXPECT_TRUE(head.starts_with("HTTP/1.1 405 Method Not Allowed\r\n")) << head;
  EXPECT_NE(head.find("Content-Length: " + std::to_string(get_body.size()) + "\r\n"), std::string::npos) << head;
  // No byte follows the head. A body sent here would be taken by a client for the start of the
  // next answer.
  EXPECT_TRUE(headed.closed_with_nothing_more());
}

// A body not collected whole: the JSON routes say so in their readers' words, the
// others in the front door's.
TEST(FrontDoorWire, BodiesNotCollectedAreRefusedInTheRoutesWords) {
  FrontServer server;
  struct Case {
    const char* name;
    std::string target;
    std::string chunks;
    std::string start;
    std::string text;  // the whole body, or its beginning when it ends in ": "
  };
  // "zz" is no hexadecimal chunk size. "200001" is one: 2,097,153 bytes, one more than the limit
  // of 2,097,152. No chunk data follows it, so the refusal has to come from the announced size,
  // before the body is complete.
  const std::vector<Case> cases = {
      {"a broken chunk", "POST /api/rpc", "zz\r\n", "HTTP/1.1 400 ", "Failed to buffer the request body: "},
      {"a chunk over the limit", "POST /api/github-extension/ask", "200001\r\n", "HTTP/1.1 413 ",
       "Failed to buffer the request body: length limit exceeded"},
      {"a broken chunk elsewhere", "GET /api/file/d1/a.txt", "zz\r\n", "HTTP/1.1 400 ",
       "the request body could not be read"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RawConnection connection(server.port());
    ASSERT_TRUE(connection.connected());
    connection.send(c.target + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server.port()) +
                    "\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n" + c.chunks);
    auto [head, body] = connection.read_answer();
    EXPECT_TRUE(head.starts_with(c.start)) << head;
    // What follows ": " is the detail of the read error, which the test does not fix. It checks
    // only that some detail is there.
    if (c.text.ends_with(": ")) {
      EXPECT_TRUE(body.starts_with(c.text) && body.size() > c.text.size()) << body;
    } else {
      EXPECT_EQ(body, c.text);
    }
  }
}

TEST(FrontDoorGuard, RefusesOtherHostsAndSites) {
  FrontServer server;
  auto host = send_request(server.port(), "GET", "/", {{"host", "evil.example"}});
  EXPECT_EQ(host.status, 403u);
  EXPECT_EQ(host.body, "this host is no address of zenip");
  // The guard turns the request away before a route sees it, and its refusal goes out bare. An
  // error from a route, such as the 413 above, does carry these headers.
  EXPECT_FALSE(host.header("x-content-type-options"));
  EXPECT_FALSE(host.header("content-security-policy"));
  // Sent without a content type, which alone would be a 415. The 403 shows that the guard comes
  // first.
  auto origin = send_request(server.port(), "POST", "/api/rpc", {{"origin", "http://evil.example"}});
  EXPECT_EQ(origin.status, 403u);
  EXPECT_EQ(origin.body, "requests from other sites are not allowed");
  // Without a fetch mode the request does not count as a navigation, so even the start page is
  // refused.
  EXPECT_EQ(send_request(server.port(), "GET", "/", {{"sec-fetch-site", "cross-site"}}).status, 403u);
  EXPECT_EQ(send_request(server.port(), "GET", "/", {{"host", "LOCALHOST:" + std::to_string(server.port())}}).status,
            200u);
}

class BookFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    book = server.home() / "book";
    // Tests ask for resources by their index in this list: 0 is the PDF outside the book, 1 a
    // link, 2 a private environment file and 3 a link to another one. A new entry belongs at the
    // end, or those numbers shift.
    zenip::testing::write_text(book / "zenip.toml",
                               "[[resources]]\npath = \"../outside.pdf\"\n\n[[resources]]\nurl = \"https://x.test\"\n\n"
                               "[[resources]]\npath = \"Dev.PRIVATE.env.json\"\n\n"
                               "[[resources]]\npath = \"keys.json\"\n");
    // Fifty bytes of "p". The range cases and the checksum test both count on this size and
    // content.
    zenip::testing::write_text(book / "images" / "plan.png", std::string(50, 'p'));
    zenip::testing::write_text(book / "empty.txt", "");
    // 5 MiB, larger than the 4 MiB that one range may bring.
    zenip::testing::write_text(book / "big.bin", std::string(5 * 1024 * 1024, 'b'));
    zenip::testing::write_text(book / "http-client.private.env.json", "{}");
    zenip::testing::write_text(book / "sub" / "Dev.PRIVATE.env.json", "{}");
    zenip::testing::write_text(book / "Dev.PRIVATE.env.json", "{}");
    zenip::testing::write_text(server.home() / "outside.pdf", "%PDF-");
    zenip::testing::write_text(server.home() / "secret" / "key.txt", "secret");
    // The two links into places outside the book have paths that look like the book's own, so
    // checking the text of a path is not enough to refuse them.
    std::filesystem::create_directory_symlink(server.home() / "secret", book / "escape");
    std::filesystem::create_symlink(server.home() / "outside.pdf", book / "link.pdf");
    // A harmless name for a private file: the rule against private environments has to look at the
    // link's target as well.
    std::filesystem::create_symlink(book / "http-client.private.env.json", book / "keys.json");
    commit_state_events(*server.state, [&](Store& store, ChangeList&) {
      model::Document document;
      document.id = "d3";
      document.path = book;
      document.title = "Book";
      document.format = "book";
      store.documents.push_back(document);
      // A second document in the same folder that is not a book. Through its id no file is served,
      // though the same path works under d3.
      model::Document diagram = document;
      diagram.id = "d4";
      diagram.path = book / "flow.mmd";
      diagram.format = "mermaid";
      store.documents.push_back(diagram);
    });
  }
  Reply get(const std::string& target, Headers headers = {}) {
    return send_request(server.port(), "GET", target, headers);
  }

  FrontServer server;
  std::filesystem::path book;
};

TEST_F(BookFiles, ServesFilesOfTheBookWithRanges) {
  auto whole = get("/api/file/d3/images/plan.png");
  EXPECT_EQ(whole.status, 200u);
  EXPECT_EQ(whole.header("content-type"), "image/png");
  EXPECT_EQ(whole.header("cache-control"), "no-cache");
  // The route's own policy for a picture, which the guard's shorter one must not replace.
  EXPECT_EQ(whole.header("content-security-policy"), "sandbox; frame-ancestors 'self'");
  EXPECT_EQ(whole.header("accept-ranges"), "bytes");
  EXPECT_EQ(whole.header("x-content-type-options"), "nosniff");
  EXPECT_EQ(whole.body.size(), 50u);

  struct Case {
    const char* range;
    unsigned status;
    const char* content_range;
    std::size_t size;
  };
  // An empty content_range stands for an answer without that header. Ranges the server ignores
  // give the whole file with 200, so the client must look at the status before it joins parts.
  const Case cases[] = {
      {"bytes=0-99", 206, "bytes 0-49/50", 50}, {"bytes=-10", 206, "bytes 40-49/50", 10},
      {"bytes=-0", 416, "bytes */50", 0},       {"bytes=50-", 416, "bytes */50", 0},
      {"bytes=0-1,5-6", 200, "", 50},           {"Bytes=0-5", 200, "", 50},
      {"bytes= 3 - 7", 206, "bytes 3-7/50", 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.range);
    auto reply = get("/api/file/d3/images/plan.png", {{"range", c.range}});
    EXPECT_EQ(reply.status, c.status);
    EXPECT_EQ(reply.header("content-range").value_or(""), c.content_range);
    EXPECT_EQ(reply.body.size(), c.size);
    // A 416 sends no file, so it has neither the file's cache rule nor its sandbox policy, only
    // the policy that the guard adds.
    if (c.status == 416) {
      EXPECT_FALSE(reply.header("cache-control"));
      EXPECT_EQ(reply.header("content-security-policy"), "frame-ancestors 'self'");
    }
  }
  // No range fits an empty file, so "bytes=0-" is 416 here, while the same file asked for without
  // a range is an ordinary empty 200.
  EXPECT_EQ(get("/api/file/d3/empty.txt", {{"range", "bytes=0-"}}).status, 416u);
  EXPECT_EQ(get("/api/file/d3/empty.txt", {{"range", "bytes=-5"}}).header("content-range"), "bytes */0");
  auto empty = get("/api/file/d3/empty.txt");
  EXPECT_EQ(empty.status, 200u);
  EXPECT_TRUE(empty.body.empty());
  // The range is open, but the file has 5,242,880 bytes and one part stops after 4,194,304. The
  // total after the slash tells the client that more is left.
  auto capped = get("/api/file/d3/big.bin", {{"range", "bytes=0-"}});
  EXPECT_EQ(capped.status, 206u);
  EXPECT_EQ(capped.header("content-range"), "bytes 0-4194303/5242880");
  EXPECT_EQ(capped.body.size(), 4'194'304u);
  EXPECT_EQ(send_request(server.port(), "HEAD", "/api/file/d3/images/plan.png").status, 200u);
}

// A picture asked for at the address the pages give it, its checksum in "v", is kept by
// the browser: a reload or another tab shows it without asking again. Any other "v" (a
// picture replaced since the page was drawn), a part of the file, or none: asked anew.
TEST_F(BookFiles, AFileAtTheAddressNamingItsContentIsKeptForAYear) {
  // Computed from the same fifty bytes that SetUp writes to plan.png. If one changes, the other
  // has to follow.
  const std::string checksum = zenip::text::fnv1a64_hex(std::string(50, 'p'));
  struct Case {
    std::string target;
    Headers headers;
    const char* cache;
  };
  // The key must be exactly "v", at any place in the query, and its value the whole checksum; one
  // digit less is no match. A wrong value still gets the file, only without the long life. A range
  // is not kept even with the right checksum, since the address names the whole content. "private"
  // leaves the copy to the browser and keeps it out of shared caches.
  const Case cases[] = {
      {"/api/file/d3/images/plan.png?v=" + checksum, {}, "private, max-age=31536000, immutable"},
      {"/api/file/d3/images/plan.png?x=1&v=" + checksum, {}, "private, max-age=31536000, immutable"},
      {"/api/file/d3/images/plan.png?v=0000000000000000", {}, "no-cache"},
      {"/api/file/d3/images/plan.png?v=" + checksum.substr(1), {}, "no-cache"},
      {"/api/file/d3/images/plan.png?version=" + checksum, {}, "no-cache"},
      {"/api/file/d3/images/plan.png", {}, "no-cache"},
      {"/api/file/d3/images/plan.png?v=" + checksum, {{"range", "bytes=0-9"}}, "no-cache"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    auto reply = get(c.target, c.headers);
    // Both 200 and the 206 of the range case are fine here; the cache header is what counts.
    EXPECT_LT(reply.status, 300u);
    EXPECT_EQ(reply.header("cache-control").value_or(""), c.cache);
  }
}

TEST_F(BookFiles, NothingOutsideTheBookAndNoPrivateEnvironments) {
  // Climbing paths plain and escaped, an absolute path, a linked directory and a linked file,
  // private environments by name in any case and through a link, a directory, an unknown document
  // and one that is no book. They share one status and text, so the answer does not tell whether
  // something exists at that place.
  const char* refused[] = {
      "/api/file/d3/../outside.pdf",
      "/api/file/d3/%2E%2E%2Foutside.pdf",
      "/api/file/d3/images/%2e%2e/%2e%2e/outside.pdf",
      "/api/file/d3/%2Fetc%2Fpasswd",
      "/api/file/d3/escape/key.txt",
      "/api/file/d3/link.pdf",
      "/api/file/d3/http-client.private.env.json",
      "/api/file/d3/sub/Dev.PRIVATE.env.json",
      "/api/file/d3/keys.json",
      "/api/file/d3/images",
      "/api/file/d9/images/plan.png",
      "/api/file/d4/images/plan.png",
  };
  for (const char* target : refused) {
    SCOPED_TRACE(target);
    auto reply = get(target);
    EXPECT_EQ(reply.status, 404u);
    EXPECT_EQ(reply.body, "no such file in this book");
  }
}

TEST_F(BookFiles, ResourcesComeFromTheBookFile) {
  // The index alone picks the resource. The name at the end of the address is free, as the two
  // requests with different names show.
  auto pdf = get("/api/resource/d3/0/anything.pdf");
  EXPECT_EQ(pdf.status, 200u);
  EXPECT_EQ(pdf.body, "%PDF-");
  EXPECT_EQ(pdf.header("content-security-policy"), "frame-ancestors 'self'");
  EXPECT_EQ(get("/api/resource/d3/0/x").body, "%PDF-");
  // A link, a private environment file by its name and by the name a link gives it,
  // and an index past the entries.
  for (const char* target : {"/api/resource/d3/1/x", "/api/resource/d3/2/x", "/api/resource/d3/3/x", "/api/resource/d3/7/x"}) {
    SCOPED_TRACE(target);
    auto reply = get(target);
    EXPECT_EQ(reply.status, 404u);
    EXPECT_EQ(reply.body, "no such resource in this book");
  }
  // An index that is no number is a malformed request and gives 400; a number past the entries is
  // a resource not found.
  EXPECT_EQ(get("/api/resource/d3/abc/x").status, 400u);
}

TEST_F(BookFiles, ResourcesAreRegularFilesOutsideTheSystemViews) {
  // The link stands outside the book, where resources may lie. So it is not its place that refuses
  // it but what it leads to.
  std::filesystem::create_symlink("/proc/self/environ", server.home() / "environ-link");
  // Replaces the list that SetUp wrote, so the indexes mean other entries in this test.
  zenip::testing::write_text(book / "zenip.toml",
                             "[[resources]]\npath = \"../outside.pdf\"\n\n"
                             "[[resources]]\npath = \"/proc/self/environ\"\n\n"
                             "[[resources]]\npath = \"../environ-link\"\n\n"
                             "[[resources]]\npath = \"/sys/kernel/mm/transparent_hugepage/enabled\"\n\n"
                             "[[resources]]\npath = \"/dev/null\"\n\n"
                             "[[resources]]\npath = \"/proc/self/root/proc/self/environ\"\n");
  // The ordinary file first: it shows that the new list was read, so the refusals below are not
  // caused by a broken book file.
  EXPECT_EQ(get("/api/resource/d3/0/x").body, "%PDF-");
  // In order: a /proc file, a link that leads to it, a /sys file, a device, and /proc reached
  // again through its own root link. The check has to see the resolved path and the kind of file,
  // not just how the path begins.
  for (int index = 1; index <= 5; ++index) {
    SCOPED_TRACE(index);
    auto reply = get("/api/resource/d3/" + std::to_string(index) + "/x");
    EXPECT_EQ(reply.status, 404u);
    EXPECT_EQ(reply.body, "no such resource in this book");
  }
}

// Takes the next message off the page. Where a test drops the result, it is to get the hello out
// of the way.
json::value read_json(PageClient& page) { return json::parse(page.read()); }

TEST(FrontDoorPages, HelloThenEveryEvent) {
  FrontServer server;
  PageClient page(server.port());
  auto hello = read_json(page);
  EXPECT_EQ(hello.at("type").as_string(), "hello");
  // Nothing has been committed yet, so the cursor is 0 and the first event below gets number 1.
  EXPECT_EQ(hello.at("cursor").as_uint64(), 0u);
  EXPECT_EQ(hello.at("status").at("url").as_string(), server.url);
  commit_state_events(*server.state, [](Store&, ChangeList& changes) {
    changes.push(std::string("s1"), std::string("d1"), model::PageEdited{"intro", {}});
  });
  auto event = read_json(page);
  EXPECT_EQ(event.at("type").as_string(), "event");
  EXPECT_EQ(event.at("event").at("seq").as_uint64(), 1u);
  EXPECT_EQ(event.at("event").at("kind").as_string(), "page_edited");
  EXPECT_FALSE(event.as_object().contains("peek"));
}

TEST(FrontDoorPages, ALaggingPageIsToldHowManyItMissed) {
  FrontServer server;
  PageClient page(server.port());
  read_json(page);
  // Large enough that the socket's buffers fill while the page does not read. Past the
  // 1,024 the channel holds, the events the sockets' buffers and the connection's last
  // batch took count as read: 1,400 leave the page well over 1,030 behind.
  const std::string place(64 * 1024, 'x');
  // 1,400 events of 64 KiB each are about 87 MiB.
  const int committed = 1400;
  for (int i = 0; i < committed; ++i) {
    publish_http_progress(*server.state, std::nullopt, "d1", place, "r" + std::to_string(i), {});
  }
  std::optional<std::uint64_t> missed;
  std::vector<std::string> requests;
  // Each event is either read or counted as missed, so the loop ends when the two add up to 1,400.
  // A count that is too low would leave it waiting for messages that do not come.
  while (requests.size() + missed.value_or(0) < committed) {
    auto message = read_json(page);
    if (message.at("type") == "lagged") {
      // One notice covers the whole gap. All events were published before the page began to read
      // again, so it cannot fall behind a second time.
      ASSERT_FALSE(missed);
      missed = message.at("missed").as_uint64();
      EXPECT_TRUE(message.as_object().contains("cursor"));
      continue;
    }
    requests.emplace_back(message.at("event").at("request").as_string());
  }
  ASSERT_TRUE(missed);
  EXPECT_GT(*missed, 0u);
  // The oldest events are dropped and the newest kept, so a page that fell behind still ends on
  // the latest one.
  EXPECT_EQ(requests.back(), "r" + std::to_string(committed - 1));
  for (std::size_t i = 1; i < requests.size(); ++i) {
    // Compared as numbers without the "r", as "r10" would sort before "r9" in text. Gaps are
    // allowed, but a repeat or a step back is not.
    EXPECT_LT(std::stoi(requests[i - 1].substr(1)), std::stoi(requests[i].substr(1)));
  }
}

using zenip::testing::eventually;

TEST(FrontDoorPages, ShowIsAnsweredAndPresenceReachesTheState) {
  FrontServer server;
  // The user agent is what marks this page as the app's own.
  PageClient page(server.port(), {{"user-agent", "Mozilla/5.0 AppleWebKit zenip-app/0.7.1"}});
  read_json(page);
  // The show below needs a tab to go to, so the test waits until the server has counted this one.
  ASSERT_TRUE(eventually([&] { return server.state->features().tabs.tab_count() == 1; }));
  auto outcome = server.state->features().tabs.show_in_tab("d7", true, true);
  ASSERT_TRUE(std::holds_alternative<tabs::ShowSent>(outcome));  // the page is the app's: a start is not needed
  auto show = read_json(page);
  EXPECT_EQ(json::to_compact(show), R"({"type":"show","document_id":"d7","request":1})");
  // A message that cannot be read must not end the connection: the "shown" sent right behind it
  // still has to arrive.
  page.send("not json");
  page.send(R"({"type":"shown","request":1})");
  // The answer is matched by its request number, which is what empties the list of waiting
  // requests.
  ASSERT_TRUE(eventually([&] { return server.state->features().tabs.waiting_requests() == 0; }));
  page.send(R"({"type":"presence","focused":true,"visible":true})");
  const auto tab = std::get<tabs::ShowSent>(outcome).tab;
  EXPECT_TRUE(eventually([&] { return server.state->features().tabs.presence(tab) == std::pair(true, true); }));
}

TEST(FrontDoorPages, APendingDocumentFollowsTheHello) {
  FrontServer server;
  // No tab is open, so the document is remembered and the caller is told to start one. The page
  // that connects next receives it, without the request number that a show to an open tab carries.
  EXPECT_TRUE(std::holds_alternative<tabs::ShowStartOne>(server.state->features().tabs.show_in_tab("d2", true, true)));
  PageClient page(server.port());
  EXPECT_EQ(read_json(page).at("type").as_string(), "hello");
  EXPECT_EQ(json::to_compact(read_json(page)), R"({"type":"show","document_id":"d2"})");
}

TEST(FrontDoorPages, TheTabGoesWithItsConnection) {
  FrontServer server;
  {
    PageClient page(server.port());
    read_json(page);
    // Waits for the tab to appear first. Otherwise the count of 0 asked for below could be met
    // before the tab was ever counted.
    ASSERT_TRUE(eventually([&] { return server.state->features().tabs.tab_count() == 1; }));
  }
  EXPECT_TRUE(eventually([&] { return server.state->features().tabs.tab_count() == 0; }));
}

class ShowDocument : public ::testing::Test {
 protected:
  void SetUp() override {
    commit_state_events(*server.state, [&](Store& store, ChangeList&) {
      model::Document document;
      document.id = "d1";
      document.path = server.home() / "flow.mmd";
      document.title = "Flow";
      document.format = "mermaid";
      store.documents.push_back(document);
    });
  }
  // Returns the whole answer, with "result" or "error" still around it, so the tests can compare
  // the exact text.
  json::value show(const std::string& params) {
    auto reply = rpc(server, R"({"method":"ui.show","params":)" + params + "}");
    return json::parse(reply.body);
  }

  // Declared before the server because members are built in this order and destroyed in reverse.
  // The variable is thus set when the server starts and stays until it is gone.
  zenip::testing::ScopedEnv no_desktop{"ZENIP_NO_DESKTOP", "1"};
  FrontServer server;
};

TEST_F(ShowDocument, WithoutTabsAnswersWhy) {
  EXPECT_EQ(json::to_compact(show(R"({"document":"d1","launch":false})")),
            R"({"result":{"tab":"none","shown":false,"raised":"none","reason":"no tab is open and starting one was turned off"}})");
  EXPECT_EQ(json::to_compact(show(R"({"document":"d1","front":false})")),
            R"({"result":{"tab":"none","shown":false,"raised":"none","reason":"no tab is open, and a background open does not start one"}})");
  // With neither "launch" nor "front" turned off the server does try to start the app, and only
  // the environment variable stops it. The attempt is still written to desktop.log, which the next
  // check reads.
  EXPECT_EQ(json::to_compact(show(R"({"document":"d1"})")),
            R"({"result":{"tab":"none","shown":false,"raised":"none","reason":"desktop actions are off"}})");
  EXPECT_NE(zenip::testing::read_text(server.home() / "desktop.log").find("launch app"), std::string::npos);
  // The failed start was forgotten, the document stays pending for the next tab.
  EXPECT_EQ(server.state->features().tabs.pending_document(), "d1");
  auto unknown = rpc(server, R"({"method":"ui.show","params":{"document":"d9"}})");
  EXPECT_EQ(unknown.status, 404u);
  EXPECT_EQ(json::parse(unknown.body).at("error").at("code").as_string(), "not_found");
}

TEST_F(ShowDocument, SwitchesAnOpenTab) {
  PageClient page(server.port());
  read_json(page);
  ASSERT_TRUE(eventually([&] { return server.state->features().tabs.tab_count() == 1; }));
  // A background show answers without waiting for the page, so it can run on the test's own
  // thread, and "shown" is false.
  EXPECT_EQ(json::to_compact(show(R"({"document":"d1","front":false})")),
            R"({"result":{"tab":"reused","shown":false,"raised":"none"}})");
  // This call waits until the page says it has shown the document, and the page is played by this
  // thread. It has to run on another one, and std::launch::async makes it start now; a deferred
  // call would start only at get(), after the read below had waited in vain.
  auto answer = std::async(std::launch::async, [&] { return show(R"({"document":"d1","launch":false})"); });
  auto request = read_json(page);
  EXPECT_EQ(request.at("document_id").as_string(), "d1");
  // Sends back the number from the message, so that the waiting call recognises the answer as its
  // own.
  page.send(R"({"type":"shown","request":)" + std::to_string(request.at("request").as_uint64()) + "}");
  EXPECT_EQ(json::to_compact(answer.get()),
            R"({"result":{"tab":"reused","shown":true,"raised":"none","reason":"the browser holding the tab could not be identified"}})");
}

}  // namespace
}  // namespace zenip::server::http::testing
