// The line protocol of the local socket, over a real loopback connection to one
// server shared by the suite: the token line, the framing, unreadable lines, the
// order of replies, the parameter errors and the human-only refusals.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <thread>

#include "server/socket/socket_file.hpp"
#include "server/socket/local_socket.hpp"
#include "support/eventually.hpp"
#include "support/server_harness.hpp"
#include "support/scoped.hpp"

namespace zenip::testing {
namespace {

// Starts one server process in SetUpTestSuite, keeps it in static members and lets each test open
// its own connections to it. Two kinds of client come out of this: bare() gives a connection on
// which nothing has been sent yet, for the tests of the token line, while LineClient::to(home())
// gives one that takes requests at once. Tests of a suite share the server's log and state, so a
// test must not rely on a fresh server. The parameterised fixtures below derive from this one, and
// googletest runs the set-up and tear-down for each instantiated suite, so each of those gets a
// server of its own through the same static members.
class LocalSocket : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The directory comes first because the server's home lies inside it.
    dir_ = new TempDir;
    server_ = new ServerProcess(dir_->path() / "home");
    // A failed ASSERT returns from the set-up here, so the socket file is read only once the
    // server listens. The server's log goes into the failure text, since the process has no other
    // voice in the test.
    ASSERT_TRUE(server_->wait_listening()) << server_->log();
    // Port and token come from the file in the home, the same way a client finds the server.
    address_ = server::socket::read_socket_file(home() / "zenip.sock");
  }
  static void TearDownTestSuite() {
    // The reverse of the set-up: the server goes before the directory that holds its home.
    delete server_;
    delete dir_;
  }
  static std::filesystem::path home() { return dir_->path() / "home"; }
  // Sends no token, so the first line a test writes on this connection is the token line.
  static LineClient bare() { return LineClient(address_.port); }
  // Waits until the server's log holds `text` (debug lines are written after the close).
  static bool logged(const std::string& text) {
    // Searches the whole log since the server's start, not just what the current test caused. A
    // text looked for should therefore belong to one test of the suite, as "wrong token", "token
    // too long" and "no token" do for the cases that look for them.
    return eventually([&] { return server_->log().find(text) != std::string::npos; });
  }

  static inline TempDir* dir_ = nullptr;
  static inline ServerProcess* server_ = nullptr;
  static inline server::socket::SocketAddress address_;
};

// Pins both sides of the length limit. The client sees the same close in either case, so the log
// line is what tells a token that was compared and found wrong (257 bytes) from one refused for
// its length (258 bytes). The line feed is not counted in these numbers.
TEST_F(LocalSocket, TokenOf257BytesIsComparedAnd258IsTooLong) {
  auto wrong = bare();
  wrong.send(std::string(257, 'a') + "\n");
  EXPECT_TRUE(wrong.closed_by_server());
  EXPECT_TRUE(logged("socket connection ended: wrong token"));

  auto long_one = bare();
  long_one.send(std::string(258, 'a') + "\n");
  EXPECT_TRUE(long_one.closed_by_server());
  EXPECT_TRUE(logged("socket connection ended: token too long"));
}

TEST_F(LocalSocket, TokenLineMayEndInCrlfAndHaveBlanksAround) {
  // The token line is the first line of a connection, so each spelling needs its own client.
  // Nothing answers the token itself: the first line read back is already the reply to the request
  // with id "a", which also proves that the token was accepted.
  for (std::string line : {address_.token + "\r\n", "  " + address_.token + " \t\n"}) {
    auto client = bare();
    client.send(line);
    client.send(R"({"id":"a","method":"clock.show"})" "\n");
    EXPECT_EQ(reply_of(client.read_line()).at("id").as_string(), "a");
  }
}

// Before the token an empty line counts as an attempt and ends the connection; after it, blank
// lines are skipped, as BlankLinesGetNoReplyAndArraysAndCrlfAreRequests shows.
TEST_F(LocalSocket, AnEmptyTokenLineIsAWrongToken) {
  auto client = bare();
  client.send("\n");
  EXPECT_TRUE(client.closed_by_server());
}

TEST_F(LocalSocket, ASilentClientIsDroppedAfterFiveSeconds) {
  auto client = bare();
  // The 30 seconds are the test's patience, not the server's limit: they leave a slow machine
  // room. The check is that the close comes within them, and the log line below gives the reason
  // for it.
  EXPECT_TRUE(client.closed_by_server(std::chrono::seconds(30)));
  EXPECT_TRUE(logged("socket connection ended: no token"));
}

TEST_F(LocalSocket, UnreadableLinesAnswerWithIdZero) {
  struct Case {
    std::string line;
    std::string message;
  };
  // The columns count bytes from 1 up to where reading stopped. In the first case the `2` is the
  // 7th character of `{"id":2`; in the third the closing brace of `{"method":"status"}` is the
  // 19th, where it is certain that no `id` follows. The cases that end in "column " leave the
  // number open.
  const std::vector<Case> cases = {
      {R"({"id":2,"method":"status"})", "invalid type: integer `2`, expected a string at line 1 column 7"},
      {R"({"id":"1","method":"status"} {"id":"2","method":"status"})", " at line 1 column "},
      {R"({"method":"status"})", "missing field `id` at line 1 column 19"},
      {R"({"id":"1","method":"status")", " at line 1 column "},
      {R"("status")", "invalid type: string \"status\", expected struct Request at line 1 column "},
  };
  // One client serves all cases: an unreadable line is answered and the connection stays open for
  // the next.
  auto client = LineClient::to(home());
  for (const auto& c : cases) {
    client.send(c.line + "\n");
    json::value reply = reply_of(client.read_line());
    // "0" stands in even where the line held a readable id, as in the second and fourth case,
    // because the line as a whole gave no request.
    EXPECT_EQ(reply.at("id").as_string(), "0") << c.line;
    EXPECT_EQ(reply.at("error").at("code").as_string(), "invalid_request") << c.line;
    // Looks for the expected text inside the message, so a case may give just a part of it.
    EXPECT_NE(std::string(reply.at("error").at("message").as_string()).find(c.message), std::string::npos)
        << c.line << " -> " << reply;
  }
}

TEST_F(LocalSocket, BlankLinesGetNoReplyAndArraysAndCrlfAreRequests) {
  auto client = LineClient::to(home());
  // Three lines: an empty one, one of blanks ending in CRLF, and one with a tab. If any of them
  // were answered, the next read would return that reply in place of the one with id "x".
  client.send("\n   \r\n\t\n");
  client.send(R"(["x","clock.show"])" "\r\n");
  EXPECT_EQ(reply_of(client.read_line()).at("id").as_string(), "x");
  // status answers with a result although it is given three params, so params it has no use for
  // are no error.
  client.send(R"({"id":"y","method":"status","params":[1,2,3]})" "\n");
  json::value reply = reply_of(client.read_line());
  EXPECT_EQ(reply.at("id").as_string(), "y");
  EXPECT_TRUE(reply.as_object().contains("result"));
}

TEST_F(LocalSocket, RepliesComeBackInTheOrderRequestsFinish) {
  auto client = LineClient::to(home());
  // The wait's seconds leave the status behind it time to answer first, however busy
  // the machine is.
  client.send(R"({"id":"slow","method":"events.wait","params":{"timeout_ms":5000}})" "\n"
              R"({"id":"fast","method":"status"})" "\n");
  // Both requests went out in one send with the wait first. Getting "fast" first shows that a
  // waiting request does not hold up the ones after it, so a client has to match replies by id and
  // not by order.
  EXPECT_EQ(reply_of(client.read_line()).at("id").as_string(), "fast");
  json::value slow = reply_of(client.read_line());
  EXPECT_EQ(slow.at("id").as_string(), "slow");
  // No event comes during the wait, so it ends by its own timeout of 5000 ms and says so in a
  // result, not in an error.
  EXPECT_TRUE(slow.at("result").at("timed_out").as_bool());
}

TEST_F(LocalSocket, ManyPipelinedRequestsEachGetOneWholeLine) {
  auto client = LineClient::to(home());
  std::string batch;
  for (int i = 0; i < 2000; ++i) batch += R"({"id":")" + std::to_string(i) + R"(","method":"status"})" "\n";
  // The whole batch is sent before a single reply is read, so requests and replies pile up on both
  // sides.
  client.send(batch);
  std::vector<bool> seen(2000, false);
  for (int i = 0; i < 2000; ++i) {
    json::value reply = reply_of(client.read_line());
    // Marks the id and not the position, because the order of replies is open. With 2000 reads,
    // one id answered twice means another one is missing, and the count below comes to 1999. Two
    // replies mixed into one line would already fail when read as JSON.
    seen[std::stoi(std::string(reply.at("id").as_string()))] = true;
  }
  EXPECT_EQ(std::count(seen.begin(), seen.end(), true), 2000);
}

TEST_F(LocalSocket, InvalidUtf8EndsReadingAfterEarlierRequestsAnswer) {
  auto client = LineClient::to(home());
  client.send(R"({"id":"before","method":"status"})" "\n" "\xff\xfe\n" R"({"id":"after","method":"status"})" "\n");
  EXPECT_EQ(reply_of(client.read_line()).at("id").as_string(), "before");
  // Neither an error with id "0" nor the reply to "after" may come: bytes that are no UTF-8 stop
  // the reading, unlike the lines of UnreadableLinesAnswerWithIdZero, after which the connection
  // goes on.
  EXPECT_FALSE(client.read_line(std::chrono::milliseconds(500)).has_value());
}

// A line that is no UTF-8 and a client that closes its sending side end only the
// reading: a wait read before either runs to its own end and replies, beside the
// quick request after it, and the connection closes once both replies are out.
TEST_F(LocalSocket, RequestsReadBeforeTheReadingEndsReplyThenTheConnectionCloses) {
  // One way to end the server's reading; the name goes into the failure texts to tell the two
  // apart.
  struct Ending {
    std::string name;
    std::function<void(LineClient&)> end;
  };
  const std::vector<Ending> endings = {
      {"a line that is no UTF-8", [](LineClient& client) { client.send("\xff\xfe\n"); }},
      {"a half-close", [](LineClient& client) { client.close_sending(); }},
  };
  for (const auto& ending : endings) {
    auto client = LineClient::to(home());
    // The wait of 600 ms is there so that one request is still running when the ending arrives;
    // clock.show alone could be answered before it.
    client.send(R"({"id":"wait","method":"events.wait","params":{"timeout_ms":600}})" "\n"
                R"({"id":"clock","method":"clock.show"})" "\n");
    ending.end(client);
    std::map<std::string, json::value> replies;
    // Collected by id, as the order is not the point here. A second reply with the same id would
    // not grow the map, so the loop would read on until a line fails to come and then stop.
    while (replies.size() < 2) {
      auto line = client.read_line();
      if (!line) break;
      json::value reply = reply_of(line);
      replies[std::string(reply.at("id").as_string())] = reply;
    }
    // Has to come before the lookups below: operator[] would insert an empty value for a missing
    // reply, and at() on it would throw. The continue lets the other ending still be tested.
    if (!replies.contains("wait") || !replies.contains("clock")) {
      ADD_FAILURE() << ending.name << ": " << replies.size() << " replies, then the close";
      continue;
    }
    EXPECT_TRUE(replies["wait"].at("result").at("timed_out").as_bool()) << ending.name;
    EXPECT_TRUE(replies["clock"].as_object().contains("result")) << ending.name;
    EXPECT_TRUE(client.closed_by_server()) << ending.name;
  }
}

TEST_F(LocalSocket, AnOverlongLineGetsItsErrorThenTheConnectionClosesAndTheServerGoesOn) {
  auto client = LineClient::to(home());
  // 65 pieces of 1 MiB are 68157440 bytes without a line feed, meant to pass longest_request_line.
  // They are all blanks, so the test also shows that the length is judged before a line could be
  // skipped as blank.
  std::string chunk(1 << 20, ' ');
  try {
    for (int i = 0; i < 65; ++i) client.send(chunk);
  } catch (const std::exception&) {
    // Closed while sending: that is the point.
  }
  // The reply has to be readable even when a send has failed before it. value_or turns a missing
  // line into a plain mismatch, and the exact comparison pins the order of the members too.
  EXPECT_EQ(client.read_line().value_or(""),
            R"({"id":"0","error":{"code":"invalid_request","message":"the request line is longer than )" +
                std::to_string(server::socket::longest_request_line) + R"( bytes"}})");
  EXPECT_TRUE(client.closed_by_server());
  EXPECT_TRUE(logged("request line refused, connection closed: the request line is longer than"));
  // A new connection, since the old one is closed: the refusal ends one client and not the server.
  EXPECT_NO_THROW(LineClient::to(home()).call("status"));
}

TEST_F(LocalSocket, UiUrlNamesTheDocumentElseTheSessionElseTheBase) {
  auto client = LineClient::to(home());
  // The base is taken from the server itself, because the port is not fixed for the test.
  std::string base(client.call("status").at("result").at("url").as_string());
  // Both are given and the document wins: the session does not appear in the url at all.
  EXPECT_EQ(client.call("ui.url", json::object{{"session", "s1"}, {"document", "d2"}}).at("result").at("url").as_string(),
            base + "/d/d2");
  // In the array form the session is the first element, so a single string means a session.
  EXPECT_EQ(client.call("ui.url", json::array{"s1"}).at("result").at("url").as_string(), base + "/s/s1");
  EXPECT_EQ(client.call("ui.url").at("result").at("url").as_string(), base);
}

TEST_F(LocalSocket, FormatsListNamesEachDiagramFormat) {
  auto client = LineClient::to(home());
  // The method takes no params, and the two numbers sent along do not disturb it.
  json::value formats = client.call("formats.list", json::parse("[1,2]")).at("result");
  ASSERT_GE(formats.as_array().size(), 2u);
  EXPECT_EQ(formats.at(0).at("id").as_string(), "mermaid");
  std::vector<std::string> keys;
  for (const auto& member : formats.at(0).as_object()) keys.emplace_back(member.key());
  // Compared as a list, so the order of the members counts as well as their names.
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "name", "extensions", "kinds", "renderer"}));
}

TEST_F(LocalSocket, MethodNamesMatchExactly) {
  auto client = LineClient::to(home());
  // A capital, a trailing blank, a mere beginning of `status`, and one letter more than `app.key`.
  // The message quotes the name as it was sent, blank included.
  for (const char* name : {"Status", "status ", "stat", "app.keys"}) {
    json::value reply = client.call(name);
    EXPECT_EQ(json::to_compact(reply.at("error")),
              json::to_compact(json::object{{"code", "unknown_method"},
                                            {"message", "unknown method `" + std::string(name) + "`"}}));
  }
}

// Method and params are pasted into the request line as they are, so params has to be valid JSON;
// otherwise the line is unreadable and the reply has id "0" and not "p".
struct ParamsCase {
  std::string method;
  std::string params;  // JSON text; empty: no params member
  std::string message;
};

class ParamsErrors : public LocalSocket, public ::testing::WithParamInterface<ParamsCase> {};

TEST_P(ParamsErrors, AnswerInvalidParamsWithTheReadersText) {
  const auto& c = GetParam();
  auto client = LineClient::to(home());
  std::string line = R"({"id":"p","method":")" + c.method + "\"";
  // With an empty text the member is left out altogether, since `"params":` with nothing behind it
  // would be no JSON. `null` as text gives `{"id":"p","method":"clock.advance","params":null}`,
  // which is a case of its own.
  if (!c.params.empty()) line += R"(,"params":)" + c.params;
  client.send(line + "}\n");
  json::value reply = reply_of(client.read_line());
  // Compares the whole reply. The id is the request's own here, and the message carries no line
  // and column, unlike that of an unreadable line.
  EXPECT_EQ(json::to_compact(reply),
            json::to_compact(json::object{{"id", "p"},
                                          {"error", json::object{{"code", "invalid_params"}, {"message", c.message}}}}));
}

// Some pairs show how the texts come about. Params that are missing or null read as an empty
// object, so `by` is missing, while a null inside `by` is a wrong type. -1 is an integer out of
// range and so an invalid value; 1.0 is an invalid type although it is whole. Of two bad members
// the first in the order sent is reported, hence the pair with `announce` and `kinds` swapped.
// events.wait has six places in its array form, so a seventh element gives "invalid length 7".
INSTANTIATE_TEST_SUITE_P(
    ObjectAndArrayForms, ParamsErrors,
    ::testing::Values(
        ParamsCase{"clock.advance", "", "missing field `by`"},
        ParamsCase{"clock.advance", "null", "missing field `by`"},
        ParamsCase{"clock.advance", R"({"By":"2h"})", "missing field `by`"},
        ParamsCase{"clock.advance", R"("2h")", R"(invalid type: string "2h", expected struct ClockAdvanceParams)"},
        ParamsCase{"clock.advance", "5", "invalid type: integer `5`, expected struct ClockAdvanceParams"},
        ParamsCase{"clock.advance", "true", "invalid type: boolean `true`, expected struct ClockAdvanceParams"},
        ParamsCase{"clock.advance", "[]", "invalid length 0, expected struct ClockAdvanceParams with 1 element"},
        ParamsCase{"clock.advance", R"(["2h","x"])", "invalid length 2, expected fewer elements in array"},
        ParamsCase{"clock.advance", R"({"by":null})", "invalid type: null, expected a string"},
        ParamsCase{"clock.advance", R"({"by":["2h"]})", "invalid type: sequence, expected a string"},
        ParamsCase{"clock.advance", R"([{"by":"2h"}])", "invalid type: map, expected a string"},
        ParamsCase{"events.wait", R"({"since":-1})", "invalid value: integer `-1`, expected u64"},
        ParamsCase{"events.wait", R"({"since":1.0})", "invalid type: floating point `1.0`, expected u64"},
        ParamsCase{"events.wait", R"({"since":"12"})", R"(invalid type: string "12", expected u64)"},
        ParamsCase{"events.wait", R"({"timeout_ms":1.5})", "invalid type: floating point `1.5`, expected u64"},
        ParamsCase{"events.wait", R"({"kinds":"comment_added"})",
                   R"(invalid type: string "comment_added", expected a sequence)"},
        ParamsCase{"events.wait", R"({"kinds":null})", "invalid type: null, expected a sequence"},
        ParamsCase{"events.wait", R"({"kinds":[1]})", "invalid type: integer `1`, expected a string"},
        ParamsCase{"events.wait", R"({"announce":"yes","kinds":3})", R"(invalid type: string "yes", expected a boolean)"},
        ParamsCase{"events.wait", R"({"kinds":3,"announce":"yes"})", "invalid type: integer `3`, expected a sequence"},
        ParamsCase{"events.wait", R"([null,null,null,[],0,false,7])", "invalid length 7, expected fewer elements in array"},
        ParamsCase{"events.wait", R"([-1])", "invalid value: integer `-1`, expected u64"},
        ParamsCase{"events.wait", R"("a\"b\n")", R"(invalid type: string "a\"b\n", expected struct EventsWaitParams)"}));

// Serves HumanOnly and NotHumanOnly alike. params is always pasted in, so it needs a JSON text,
// `null` at the least.
struct HumanOnlyCase {
  std::string method;
  std::string params;
};

// Has two instantiations below, and so two servers, one after the other.
class HumanOnly : public LocalSocket, public ::testing::WithParamInterface<HumanOnlyCase> {};

TEST_P(HumanOnly, IsRefusedOnTheSocket) {
  auto client = LineClient::to(home());
  client.send(R"({"id":"h","method":")" + GetParam().method + R"(","params":)" + GetParam().params + "}\n");
  // The exact line, the same for each method and whatever the params: the refusal does not tell
  // which member led to it.
  EXPECT_EQ(client.read_line(),
            R"({"id":"h","error":{"code":"forbidden","message":"only the human decides this, in the zenip app"}})");
}

INSTANTIATE_TEST_SUITE_P(
    ObjectAndArrayForms, HumanOnly,
    ::testing::Values(
        HumanOnlyCase{"plugins.trust", R"({"folder":"/tmp/x"})"}, HumanOnlyCase{"plugins.trust", "null"},
        HumanOnlyCase{"permission.decide", R"(["p1","allow"])"}, HumanOnlyCase{"github_extension.pair", "null"},
        HumanOnlyCase{"github_extension.unpair", "42"},
        HumanOnlyCase{"agent.control", R"({"name":"lead","action":"set","permission":"full"})"},
        HumanOnlyCase{"agent.control", R"([null,"lead","set",null,null,"full"])"},
        HumanOnlyCase{"agent.start", R"({"product":"claude","permission":"full"})"},
        HumanOnlyCase{"agent.start", R"([null,"claude",null,null,"full"])"},
        HumanOnlyCase{"config.set", R"({"key":"plugins.trusted","value":["/tmp/x"]})"},
        HumanOnlyCase{"config.set", R"(["plugins.trusted",["/tmp/x"]])"},
        HumanOnlyCase{"config.set", R"(["plugins.book",true])"},
        HumanOnlyCase{"config.unset", R"({"key":"plugins.book"})"},
        HumanOnlyCase{"config.unset", R"(["plugins.trusted"])"},
        HumanOnlyCase{"settings.unset", R"(["plugins.trusted"])"},
        HumanOnlyCase{"settings.set", "null"}, HumanOnlyCase{"settings.set", R"({"key":"appearance.page_width"})"},
        HumanOnlyCase{"settings.unset", R"({"key":"appearance.page_width"})"},
        HumanOnlyCase{"settings.integration.enable", R"({"id":"github"})"}));

// The member that makes a call the human's is looked at alone: params that lack what
// the handler needs besides, or hold a member it cannot read, are refused all the same.
INSTANTIATE_TEST_SUITE_P(
    IncompleteParams, HumanOnly,
    ::testing::Values(HumanOnlyCase{"agent.control", R"({"session":"s1","name":"agent","permission":"full"})"},
                      HumanOnlyCase{"agent.control", R"({"permission":"full"})"},
                      HumanOnlyCase{"agent.control", R"([null,"agent",null,null,null,"full"])"},
                      HumanOnlyCase{"agent.start", R"({"session":"s1","permission":"full"})"},
                      HumanOnlyCase{"agent.start", R"([null,7,null,null,"full"])"},
                      HumanOnlyCase{"config.set", R"({"key":"plugins.trusted","caller":5})"},
                      HumanOnlyCase{"config.set", R"(["plugins.book",true,5])"},
                      HumanOnlyCase{"config.unset", R"({"key":"plugins.book","caller":"me"})"}));

// The counterpart of HumanOnly: calls that come close to the rule and must pass it.
class NotHumanOnly : public LocalSocket, public ::testing::WithParamInterface<HumanOnlyCase> {};

TEST_P(NotHumanOnly, ReachesTheMethodTable) {
  auto client = LineClient::to(home());
  client.send(R"({"id":"n","method":")" + GetParam().method + R"(","params":)" + GetParam().params + "}\n");
  json::value reply = reply_of(client.read_line());
  // at("error") throws when the reply holds a result, so a case added here has to be a call that
  // fails for some other reason, such as an agent that does not exist.
  EXPECT_NE(reply.at("error").at("code").as_string(), "forbidden") << reply;
}

// The values are compared exactly: "Full" is not "full", and neither the parent key "plugins", nor
// the longer "plugins.trusted.x", nor "Plugins.trusted" with a capital is the deciding key. In
// `[null,"lead","set"]` the array ends before the place of the permission.
INSTANTIATE_TEST_SUITE_P(
    ObjectAndArrayForms, NotHumanOnly,
    ::testing::Values(HumanOnlyCase{"agent.control", R"({"name":"lead","action":"set","permission":"Full"})"},
                      HumanOnlyCase{"agent.control", R"({"name":"lead","action":"set","permission":"auto"})"},
                      HumanOnlyCase{"agent.control", R"([null,"lead","set"])"},
                      HumanOnlyCase{"agent.start", R"({"product":"claude"})"},
                      HumanOnlyCase{"config.set", R"({"key":"plugins","value":1})"},
                      HumanOnlyCase{"config.set", R"({"key":"plugins.trusted.x"})"},
                      HumanOnlyCase{"config.set", R"({"key":"Plugins.trusted"})"}));

TEST_F(LocalSocket, AppKeyIsRefusedToTheCommandLine) {
  auto client = LineClient::to(home());
  // Asked twice to show that the first refusal changes nothing for the second.
  for (int i = 0; i < 2; ++i) {
    json::value reply = client.call("app.key");
    EXPECT_EQ(json::to_compact(reply.at("error")),
              R"({"code":"forbidden","message":"only the zenip app gets the key"})");
  }
  // A refused call must leave no such file behind in the home.
  EXPECT_FALSE(std::filesystem::exists(home() / "app-key-required"));
}

}  // namespace
}  // namespace zenip::testing
