// The building blocks of the server's start and of the protocol, in process: durations, the
// server URL, the HTTP port setting, the socket file's reading, the token check and
// the reply line.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "server/api/human_only.hpp"
#include "server/api/rpc.hpp"
#include "server/life/server.hpp"
#include "server/socket/socket_file.hpp"
#include "server/state/clock.hpp"
#include "support/scoped.hpp"

namespace zenip::testing {
namespace {

// A duration is a sum of terms, given in seconds: 1h30m is 3600 + 1800 = 5400, and a unit may come
// twice, as in 1m1m = 120.
TEST(Duration, ReadsTermsOfDaysHoursMinutesAndSeconds) {
  EXPECT_EQ(server::parse_duration("40m"), 2400);
  EXPECT_EQ(server::parse_duration("1h30m"), 5400);
  EXPECT_EQ(server::parse_duration("90s"), 90);
  EXPECT_EQ(server::parse_duration("1d"), 86400);
  EXPECT_EQ(server::parse_duration("1m1m"), 120);
  // Refused are a sum of zero, a number or unit on its own, an unknown or capital unit, a blank
  // inside and a sign. The last two are too large: the first does not fit 64 bits even as a
  // number. The second would be 553402322211286560 seconds, which still fits, so the limit lies
  // below that of the integer type.
  for (const char* bad : {"0m", "", "m", "40", "40x", "4 0m", "-5m", "1H", "99999999999999999999s", "9223372036854776m"}) {
    try {
      server::parse_duration(bad);
      // Reached only when nothing was thrown; the text names the input that got through.
      ADD_FAILURE() << bad;
    } catch (const Error& error) {
      EXPECT_EQ(error.message(), "`" + std::string(bad) + "` is no duration, write it like 40m, 1h30m, 90s or 2h");
    }
  }
}

// Unlike a duration, an unreadable value here is no error: it quietly gives the default of 60000
// ms.
TEST(WaitMinute, IsTheVariablesMillisecondsOrSixtySeconds) {
  using std::chrono::milliseconds;
  EXPECT_EQ(server::parse_wait_minute("1000"), milliseconds(1000));
  EXPECT_EQ(server::parse_wait_minute("+5"), milliseconds(5));
  // A negative number is a number like any other and is handed on as it is, down to the smallest
  // of 64 bits.
  EXPECT_EQ(server::parse_wait_minute("-5"), milliseconds(-5));
  EXPECT_EQ(server::parse_wait_minute("-9223372036854775808"), milliseconds(INT64_MIN));
  // The whole text has to be one signed 64-bit integer. 9223372036854775808 is one above the
  // largest, and a leading blank or a lone sign is enough to fall back to the default.
  for (const char* other : {"abc", "", "+", "1.5", "9223372036854775808", " 5"}) {
    EXPECT_EQ(server::parse_wait_minute(other), milliseconds(60000)) << other;
  }
  EXPECT_EQ(server::parse_wait_minute(std::nullopt), milliseconds(60000));
}

TEST(ServerUrl, TakesZenipUrlThenTheSettingThenTheLocalUrl) {
  const std::string local = "http://127.0.0.1:4488";
  {
    // nullptr unsets the variable, so a value from the environment the tests run in cannot decide
    // the result. The blocks end one ScopedEnv before the next is made.
    ScopedEnv unset("ZENIP_URL", nullptr);
    EXPECT_EQ(server::life::resolve_server_url(std::nullopt, local), local);
    // Both trailing slashes go, so a path can be appended to the result with one slash.
    EXPECT_EQ(server::life::resolve_server_url("https://box.lan:8443//", local), "https://box.lan:8443");
  }
  {
    // A variable of blanks counts as unset, and the setting is used.
    ScopedEnv blank("ZENIP_URL", "  ");
    EXPECT_EQ(server::life::resolve_server_url("http://box.lan", local), "http://box.lan");
  }
  {
    ScopedEnv slash("ZENIP_URL", local + "/");
    // The variable wins over the setting and loses its trailing slash as well.
    EXPECT_EQ(server::life::resolve_server_url("http://box.lan", local), local);
  }
  ScopedEnv unset("ZENIP_URL", nullptr);
  EXPECT_THROW(server::life::resolve_server_url("ftp://box.lan", local), Error);
  try {
    server::life::resolve_server_url("http://box.lan/zenip/", local);
    ADD_FAILURE();
  } catch (const Error& error) {
    // The slash is cut before the path is looked at, which is why the message names the address
    // without it. Only the beginning of the message is pinned.
    EXPECT_TRUE(error.message().starts_with("the zenip url http://box.lan/zenip has to be an address without a path"))
        << error.message();
  }
}


TEST(HttpPort, ASettingOutOfRangeOrOfAnotherKindGives4488) {
  TempDir home;
  // Points the home at the temporary directory, so the test's config.toml is read and not that of
  // the user running the tests.
  ScopedEnv env("ZENIP_HOME", home.path().string());
  // 0 is within the range and comes back as 0, not as the default. The string "8080" is not
  // converted to a number, and a file that is no TOML gives the default without throwing.
  const std::vector<std::pair<std::string, int>> cases = {
      {"[server]\nport = 70000\n", 4488}, {"[server]\nport = -1\n", 4488}, {"[server]\nport = \"8080\"\n", 4488},
      {"[server]\nport = 5123\n", 5123},  {"[server]\nport = 0\n", 0},     {"", 4488},
      {"this is [ no toml", 4488}};
  for (const auto& [text, port] : cases) {
    write_text(home / "config.toml", text);
    // The file is rewritten for each case, so the setting has to be read afresh on each call.
    EXPECT_EQ(server::life::configured_http_port(), port) << text;
  }
}

TEST(SocketFile, IsReadAsPortAndToken) {
  TempDir dir;
  const std::string token(64, 'a');
  // Port and token are separated by blanks or a tab. Blanks in front, a plus sign, further fields
  // and a missing line end do no harm, and the port 0 is read like any other.
  const std::vector<std::pair<std::string, int>> readable = {
      {"50123 " + token + "\n", 50123}, {"50123 " + token + "\r\n", 50123},
      {"  +80\t" + token + " extra fields\n", 80}, {"0 " + token, 0}};
  for (const auto& [text, port] : readable) {
    write_text(dir / "zenip.sock", text);
    auto address = server::socket::read_socket_file(dir / "zenip.sock");
    EXPECT_EQ(address.port, port) << text;
    EXPECT_EQ(address.token, token) << text;
  }
  // 70000 is above the largest port, 65535. One message covers every refusal, also that of "4242",
  // where the port is there but the token is not.
  for (const std::string& text : std::vector<std::string>{"-80 " + token, "70000 " + token, "80a " + token, "4242\n", "", "garbage"}) {
    write_text(dir / "zenip.sock", text);
    try {
      server::socket::read_socket_file(dir / "zenip.sock");
      ADD_FAILURE() << text;
    } catch (const Error& error) {
      EXPECT_EQ(error.message(), (dir / "zenip.sock").string() + " names no port");
    }
  }
}

TEST(SocketFile, TokensAreComparedWholly) {
  const std::string token = server::socket::random_token();
  // 64 digits are 32 bytes, at two lowercase hex digits a byte.
  EXPECT_EQ(token.size(), 64u);
  EXPECT_EQ(token.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_NE(token, server::socket::random_token());
  EXPECT_TRUE(server::socket::token_matches(token, token));
  // The rest of the token without its first character: a part of it does not match.
  EXPECT_FALSE(server::socket::token_matches(token.substr(1), token));
  std::string changed = token;
  // Changes just the last character, to one it surely was not, so a comparison that stops early
  // would be found out.
  changed.back() = changed.back() == 'a' ? 'b' : 'a';
  EXPECT_FALSE(server::socket::token_matches(changed, token));
  // The length has to be given because the first byte is zero and would end a C string at once.
  // Each byte gives two digits with its leading zero kept, and 0xff is taken as 255 and not as a
  // negative number.
  EXPECT_EQ(server::socket::hex_encode(std::string("\x00\x7f\xff", 3)), "007fff");
}

TEST(RequestLine, ReadsBothFormsAndRefusesRepeatedMembers) {
  // A member the request does not know, `extra`, is passed over.
  auto object = server::api::parse_request_line(R"({"id":"1","method":"status","extra":[1]})");
  // ASSERT and not EXPECT, as the result is dereferenced below and holds no request when the
  // reading failed.
  ASSERT_TRUE(object);
  // Missing params become null, so a handler sees no difference between the two.
  EXPECT_TRUE(object->params.is_null());
  // The array form goes by place: id, method, params.
  auto array = server::api::parse_request_line(R"(["1","clock.advance",["2h"]])");
  ASSERT_TRUE(array);
  EXPECT_EQ(json::to_compact(array->params), R"(["2h"])");
  // A repeated member is refused; neither the first nor the last one wins.
  auto twice = server::api::parse_request_line(R"({"id":"1","id":"2","method":"status"})");
  ASSERT_FALSE(twice);
  EXPECT_EQ(twice.error().code, "invalid_request");
  EXPECT_TRUE(twice.error().message.starts_with("duplicate field `id`")) << twice.error().message;
}

TEST(ReplyLine, PutsTheIdFirst) {
  std::string line;
  server::api::write_rpc_response(line, "7", json::value(json::object{{"a", 1}}));
  // The members come in a fixed order, id and then result or error, and no line feed is added
  // here.
  EXPECT_EQ(line, R"({"id":"7","result":{"a":1}})");
  line.clear();
  server::api::write_rpc_response(line, "x\"y", std::unexpected(ErrorBody{"not_found", "no \"d1\""}));
  // Quotes in the id and in the message are escaped, so text from a client cannot break the line.
  EXPECT_EQ(line, R"({"id":"x\"y","error":{"code":"not_found","message":"no \"d1\""}})");
}

// The reply line a transport sends is the reply and its line feed, whatever the answer's
// form: a value, text written small, text written large (taken into the line in place),
// an error.
TEST(ReplyLine, IsTheReplyAndItsLineFeedForEveryForm) {
  using server::api::DispatchResult;
  using server::api::MethodResult;
  // 3 MiB of `p` with brackets and quotes, 3145732 bytes, to reach the branch for large texts.
  const std::string large = "[\"" + std::string(3 << 20, 'p') + "\"]";
  // A function and not a list, because rpc_response_line consumes its result: each call builds a
  // fresh set, and the set that is moved from is not the one compared against.
  auto cases = [&] {
    std::vector<std::pair<std::string, DispatchResult>> all;
    all.emplace_back("value", json::value(json::object{{"a", 1}}));
    all.emplace_back("small text", MethodResult::written(R"({"b":[1,2]})"));
    all.emplace_back("large text", MethodResult::written(large));
    all.emplace_back("error", std::unexpected(ErrorBody{"not_found", "no \"d1\""}));
    return all;
  };
  auto expected = cases();
  auto given = cases();
  for (std::size_t i = 0; i < given.size(); ++i) {
    SCOPED_TRACE(given[i].first);
    std::string line;
    server::api::write_rpc_response(line, "x\"7", expected[i].second);
    // write_rpc_response is the measure here: both ways of writing have to give the same bytes,
    // but for the line feed.
    EXPECT_EQ(server::api::rpc_response_line("x\"7", std::move(given[i].second)), line + "\n");
  }
}

TEST(HumanOnlyRule, DecidesOnTheOneMember) {
  using server::api::is_human_only_method;
  EXPECT_TRUE(is_human_only_method("permission.decide", json::parse("null")));
  EXPECT_TRUE(is_human_only_method("agent.control", json::parse(R"([null,"lead","set",null,null,"full"])")));
  // No action: not a call the handler takes, but the decision looks at `permission` alone.
  EXPECT_TRUE(is_human_only_method("agent.control", json::parse(R"({"name":"lead","permission":"full"})")));
  EXPECT_FALSE(is_human_only_method("agent.control", json::parse(R"({"name":"lead","action":"set","permission":"Full"})")));
  // Two separate rules: this function looks at the params, and null names no key that is the
  // human's. The socket refuses settings.set by its name all the same, which the last check of
  // this test shows.
  EXPECT_FALSE(is_human_only_method("settings.set", json::parse("null")));
  EXPECT_TRUE(is_human_only_method("settings.set", json::parse(R"({"key":"plugins.book"})")));
  EXPECT_TRUE(server::api::refused_on_socket("settings.set"));
}

// Every method whose calls are the human's for some values, with params that do not
// read as its record but for the member that decides: the member alone decides, by key
// and by its place in the array form. The same member with another value, another type
// or in the wrong place decides nothing.
TEST(HumanOnlyRule, IncompleteParamsWithTheMemberSetAreTheHumans) {
  struct Case {
    std::string method;
    std::string params;
    bool human;
  };
  // The deciding places in the array form are the sixth for the permission of agent.control, the
  // fifth for that of agent.start, and the first for a key. A bare string as params has no such
  // place, so even "plugins.book" decides nothing there.
  const Case cases[] = {
      {"agent.control", R"({"session":"s1","name":"agent","permission":"full"})", true},
      {"agent.control", R"({"permission":"full","action":7})", true},
      {"agent.control", R"([null,"agent",null,null,null,"full"])", true},
      {"agent.control", R"([null,"agent",null,null,"full"])", false},  // the place of `effort`
      {"agent.control", R"({"session":"s1","permission":true})", false},
      {"agent.start", R"({"session":"s1","permission":"full"})", true},
      {"agent.start", R"([null,7,null,null,"full"])", true},
      {"agent.start", R"({"permission":"auto"})", false},
      {"config.set", R"({"key":"plugins.trusted","caller":5})", true},
      {"config.set", R"(["plugins.book",true,5])", true},
      {"config.set", R"({"caller":5,"value":"plugins.book"})", false},
      {"config.unset", R"({"key":"plugins.book","caller":"me"})", true},
      {"settings.set", R"({"key":"plugins.trusted","caller":5})", true},
      {"settings.set", R"(["plugins.trusted",null,[]])", true},
      {"settings.unset", R"({"key":"plugins.book","caller":[]})", true},
      {"settings.unset", R"({"key":"plugins.books","caller":[]})", false},
      {"settings.set", R"("plugins.book")", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method + " " + c.params);
    EXPECT_EQ(server::api::is_human_only_method(c.method, json::parse(c.params)), c.human);
  }
  // config.set is not refused by its name, so on the socket its params are what decides.
  EXPECT_FALSE(server::api::refused_on_socket("config.set"));
}

}  // namespace
}  // namespace zenip::testing
