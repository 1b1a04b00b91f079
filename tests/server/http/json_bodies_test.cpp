// The JSON bodies of POST /api/rpc and of the GitHub extension's ask and conversation
// routes, sent to a real server: each refusal's status and exact text, what a body that
// reads hands on, and the bodies refused before they are read.
#include <gtest/gtest.h>

#include <random>

#include "core/json.hpp"
#include "model/reviews/extension_question.hpp"
#include "server/api/rpc.hpp"
#include "server/http/json_body.hpp"
#include "support/beast_client.hpp"
#include "support/front_server.hpp"
#include "support/text_mutator.hpp"

namespace zenip::server::http::testing {
namespace {

// Some tests here post bodies over HTTP to a FrontServer and compare status, text and content
// type; the others call read_json_body directly and look at the variant it returns, which holds
// either the record or an HttpResponse refusal. The constants are the texts both kinds expect:
// not_json goes with 415, syntax opens a 400 and data opens a 422. Expected columns depend on the
// exact body text, so one more space in a body shifts them.
const Headers json_type_header = {{"content-type", "application/json"}};
const std::string rpc_route = "/api/rpc";
const std::string ask_route = "/api/github-extension/ask";
const std::string conversation_route = "/api/github-extension/conversation";
const std::string not_json = "Expected request with `Content-Type: application/json`";
const std::string syntax = "Failed to parse the request body as JSON: ";
const std::string data = "Failed to deserialize the JSON body into the target type: ";

// A question whose `side` (or another key) is the given JSON text.
std::string question_with(const std::string& key, const std::string& value) {
  // The refusal cases rely on this exact layout: the value of side starts at column 20 and that of
  // start at column 34. A side of 1 is therefore reported at column 20, and a start of -1, two
  // characters long, at column 35.
  std::string body = R"({"pull":"p","side":"old","start":1,"end":2,"text":"q"})";
  // The key must be one of the five above, since the position found is used as it is. The quotes
  // and the colon belong to the search, so a value spelled like a key does not match.
  const std::string named = "\"" + key + "\":";
  auto at = body.find(named) + named.size();
  // A string value is passed over up to its closing quote before the comma or brace is looked for,
  // so punctuation inside it would not end it early. For side, at is 19, the closing quote is at
  // 23 and end is 24, which replaces the five characters of the quoted word.
  auto end = body.find_first_of(",}", body[at] == '"' ? body.find('"', at + 1) : at);
  return body.replace(at, end - at, value);
}

// The enclosing object is a level too, so the body is depth + 1 levels deep. The text before the
// brackets takes 28 characters, which puts the last opening bracket of nested(127), the 128th
// level, at column 155. That is where the refusal is expected, while nested(126) must still be
// read.
std::string nested(int depth) {
  return R"({"method":"status","params":)" + std::string(depth, '[') + std::string(depth, ']') + "}";
}

// A 400 does not only mean broken JSON: a side that is a number, an empty object or an object of
// two keys is well-formed, and so is an array with an element too many, yet these expect 400. An
// unknown side name, or a side whose inner value is not null, expects 422.
TEST(JsonBodies, RefusalsSayWhyWithStatusAndPlace) {
  FrontServer server;
  struct Case {
    const char* name;
    std::string route;
    Headers headers;
    std::string body;
    unsigned status;
    // Compared with the whole reply body, so a changed word or column fails the case.
    std::string text;
  };
  // The column tells where reading stopped, for a wrong value its last character: 4294967296 as
  // start fills columns 34 to 43 and is reported at 43. A repeated method is reported at column
  // 22, the end of the second key, before its value. When pull and text are both missing, only
  // pull is named.
  const std::vector<Case> cases = {
      // The media type, for every route.
      {"rpc as plain text", rpc_route, {{"content-type", "text/plain"}}, R"({"method":"status"})", 415, not_json},
      {"rpc without a type", rpc_route, {}, R"({"method":"status"})", 415, not_json},
      {"ask as plain text", ask_route, {{"content-type", "text/plain"}}, "{}", 415, not_json},
      {"conversation without a type", conversation_route, {}, "{}", 415, not_json},
      // Text that is no JSON, or more than one value.
      {"empty", rpc_route, json_type_header, "", 400, syntax + "EOF while parsing a value at line 1 column 0"},
      {"cut off", rpc_route, json_type_header, R"({"method":"sta)", 400,
       syntax + "EOF while parsing a string at line 1 column 14"},
      {"text after the value", rpc_route, json_type_header, R"({"method":"status"} x)", 400,
       syntax + "trailing characters at line 1 column 21"},
      {"three elements", rpc_route, json_type_header, R"(["status",{},1])", 400,
       syntax + "trailing characters at line 1 column 14"},
      {"a comma after the last element", rpc_route, json_type_header, R"(["status",{},])", 400,
       syntax + "trailing comma at line 1 column 14"},
      {"128 levels", rpc_route, json_type_header, nested(127), 400,
       syntax + "recursion limit exceeded at line 1 column 155"},
      {"a question of eight elements", ask_route, json_type_header, R"(["p",null,null,"old",1,2,"q",0])", 400,
       syntax + "trailing characters at line 1 column 30"},
      {"side a number", ask_route, json_type_header, question_with("side", "1"), 400,
       syntax + "expected value at line 1 column 20"},
      {"side an empty object", ask_route, json_type_header, question_with("side", "{}"), 400,
       syntax + "expected value at line 1 column 21"},
      {"side of two keys", ask_route, json_type_header, question_with("side", R"({"old":null,"new":null})"), 400,
       syntax + "expected value at line 1 column 30"},
      {"side keyed by a number", ask_route, json_type_header, question_with("side", "{1:null}"), 400,
       syntax + "key must be a string at line 1 column 21"},
      // Well-formed JSON that is no such record.
      {"null", rpc_route, json_type_header, "null", 422,
       data + "invalid type: null, expected struct RpcBody at line 1 column 4"},
      {"a number", rpc_route, json_type_header, "7", 422,
       data + "invalid type: integer `7`, expected struct RpcBody at line 1 column 1"},
      {"empty array", rpc_route, json_type_header, "[]", 422,
       data + "invalid length 0, expected struct RpcBody with 2 elements at line 1 column 2"},
      {"no method", rpc_route, json_type_header, R"({"params":{}})", 422,
       data + "missing field `method` at line 1 column 13"},
      {"method twice", rpc_route, json_type_header, R"({"method":"a","method":"status"})", 422,
       data + "duplicate field `method` at line 1 column 22"},
      {"method no string", rpc_route, json_type_header, R"({"method":7})", 422,
       data + "method: invalid type: integer `7`, expected a string at line 1 column 11"},
      {"unknown side", ask_route, json_type_header, question_with("side", R"("left")"), 422,
       data + "side: unknown variant `left`, expected `old` or `new` at line 1 column 25"},
      {"side's value not null", ask_route, json_type_header, question_with("side", R"({"old":1})"), 422,
       data + "side.old: invalid type: integer `1`, expected unit at line 1 column 27"},
      {"start above u32", ask_route, json_type_header, question_with("start", "4294967296"), 422,
       data + "start: invalid value: integer `4294967296`, expected u32 at line 1 column 43"},
      {"start negative", ask_route, json_type_header, question_with("start", "-1"), 422,
       data + "start: invalid value: integer `-1`, expected u32 at line 1 column 35"},
      {"start a fraction", ask_route, json_type_header, question_with("start", "1.5"), 422,
       data + "start: invalid type: floating point `1.5`, expected u32 at line 1 column 36"},
      {"question without pull and text", ask_route, json_type_header, R"({"side":"old","start":1,"end":2})", 422,
       data + "missing field `pull` at line 1 column 32"},
      {"empty question array", ask_route, json_type_header, "[]", 422,
       data + "invalid length 0, expected struct Question with 7 elements at line 1 column 2"},
      {"since a number", conversation_route, json_type_header, R"({"pull":"p","since":5})", 422,
       data + "since: invalid type: integer `5`, expected a string at line 1 column 21"},
      {"conversation of neither key", conversation_route, json_type_header, "{}", 422,
       data + "missing field `pull` at line 1 column 2"},
      {"conversation as a string", conversation_route, json_type_header, R"("p")", 422,
       data + "invalid type: string \"p\", expected struct ConversationParams at line 1 column 3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto reply = send_request(server.port(), "POST", c.route, c.headers, c.body);
    EXPECT_EQ(reply.status, c.status);
    EXPECT_EQ(reply.body, c.text);
    // Refusals of the body are plain text, whereas the replies in the next test, its 404s
    // included, are JSON. The content type thus tells a refused body from one that was read.
    EXPECT_EQ(reply.header("content-type"), std::string(plain_text_type));
  }
}

// The status proves the reading, since a body that failed it would meet 400, 415 or 422 instead.
// The cases also pin what is tolerated: a charset after the media type, a +json suffix, an array
// that leaves out params, and an unknown key such as more.
TEST(JsonBodies, BodiesThatReadReachTheirHandlers) {
  FrontServer server;
  struct Case {
    const char* name;
    std::string route;
    std::string type;
    std::string body;
    unsigned status;
  };
  // The extension's routes are off in a fresh home: a body read meets that refusal.
  const std::vector<Case> cases = {
      {"rpc", rpc_route, "application/json", R"({"method":"status"})", 200},
      {"rpc with a charset", rpc_route, "application/json; charset=utf-8", R"({"method":"status"})", 200},
      {"rpc as +json", rpc_route, "application/vnd.zenip+json", R"(["status"])", 200},
      {"rpc of 127 levels", rpc_route, "application/json", nested(126), 200},
      {"ask", ask_route, "application/json", question_with("side", R"({"new":null})"), 404},
      {"conversation", conversation_route, "application/json", R"({"pull":"p","since":"s","more":[1]})", 404},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto reply = send_request(server.port(), "POST", c.route, {{"content-type", c.type}}, c.body);
    EXPECT_EQ(reply.status, c.status) << reply.body;
    EXPECT_EQ(reply.header("content-type"), std::string(json_type)) << reply.body;
  }
}

TEST(JsonBodies, ReadsKeepWhatTheBodyGives) {
  // The header name is capitalised here and lower case in the fuzz test below. Both must be
  // recognised, or the reads would end in 415.
  auto request = [](std::string body) {
    HttpRequest r;
    r.method = "POST";
    r.headers = {{"Content-Type", "application/json"}};
    r.body = std::move(body);
    return r;
  };
  // A lambda that returns a value cannot use ASSERT, so a refusal is recorded with EXPECT and an
  // empty RpcBody is returned. The comparison then fails in its turn, where std::get on the wrong
  // alternative would throw.
  auto rpc = [&](const std::string& body) {
    auto read = read_json_body<api::RpcBody>(request(body));
    EXPECT_TRUE(std::holds_alternative<api::RpcBody>(read)) << body;
    return std::holds_alternative<api::RpcBody>(read) ? std::get<api::RpcBody>(read) : api::RpcBody{};
  };
  // Params left out and params given as null come to the same record, so a handler cannot tell the
  // two apart.
  EXPECT_EQ(rpc(R"({"method":"m"})"), (api::RpcBody{"m", nullptr}));
  EXPECT_EQ(rpc(R"({"method":"m","params":null})"), (api::RpcBody{"m", nullptr}));
  EXPECT_EQ(rpc(R"({"params":7,"method":"m"})"), (api::RpcBody{"m", 7}));
  // An array is read by position, method first. A missing second element counts as null params,
  // but the method is required, which is why an empty array is refused in the first test.
  EXPECT_EQ(rpc(R"(["m"])"), (api::RpcBody{"m", nullptr}));
  EXPECT_EQ(rpc(R"(["m",[1,"a",{"b":false}]])"), (api::RpcBody{"m", json::parse(R"([1,"a",{"b":false}])")}));

  // Side may be a plain word or an object with that word as its one key and null as its value;
  // both forms must give the same side.
  auto question = read_json_body<model::Question>(request(question_with("side", R"({"old":null})")));
  ASSERT_TRUE(std::holds_alternative<model::Question>(question));
  // The template has no path and no anchor, so both come out as nullopt rather than as a missing
  // field.
  EXPECT_EQ(std::get<model::Question>(question),
            (model::Question{"p", std::nullopt, std::nullopt, model::Side::old_side, 1, 2, "q"}));
  auto conversation = read_json_body<model::ConversationParams>(request(R"(["p","s"])"));
  ASSERT_TRUE(std::holds_alternative<model::ConversationParams>(conversation));
  EXPECT_EQ(std::get<model::ConversationParams>(conversation), (model::ConversationParams{"p", "s"}));
}

TEST(JsonBodies, OverTheLimitOrOfAnotherTypeIsRefusedUnread) {
  FrontServer server;
  std::string large = R"({"method":"status"})";
  // This is one byte more than 2 MiB (2 * 1,048,576 = 2,097,152). JSON allows spaces after the
  // value, so the length is the only thing wrong with the body.
  large.resize(2'097'153, ' ');
  for (const std::string& route : {rpc_route, ask_route, conversation_route}) {
    SCOPED_TRACE(route);
    auto over = send_request(server.port(), "POST", route, json_type_header, large);
    EXPECT_EQ(over.status, 413u);
    EXPECT_EQ(over.body, "Failed to buffer the request body: length limit exceeded");
    // The media type is looked at first: such a body is never read.
    auto other = send_request(server.port(), "POST", route, {{"content-type", "text/plain"}}, large);
    EXPECT_EQ(other.status, 415u);
    EXPECT_EQ(other.body, not_json);
  }
  // Other routes keep their own words.
  auto file = send_request(server.port(), "GET", "/api/file/d1/a.txt", json_type_header, large);
  // A GET that carries a body is held to a limit as well.
  EXPECT_EQ(file.status, 413u);
  EXPECT_EQ(file.body, "the request body is too large");
}

// Any body text: read, or refused with 400 for text that is no JSON and 422 for JSON
// that is no such record, never anything else and never a crash.
TEST(JsonBodies, FuzzedBodiesAreReadOrRefused) {
  // The fixed seed gives the same random numbers on each run, so a failing body can be met again.
  std::mt19937 random(20270102);
  // The seeds cover the three records, in object and array form. Every mutated text goes to all
  // three readers, so a body that suits one of them also tests how the other two refuse it.
  const std::vector<std::string> seeds = {
      R"({"method":"status","params":{"a":[1,2.5,-3,"x\u00e9"]}})", R"(["status",null])",
      R"({"pull":"p","path":null,"anchor":"a","side":{"old":null},"start":1,"end":2,"text":"q"})",
      R"(["p","f",null,"new",1,2,"q"])", R"({"pull":"p","since":"s"})"};
  // Among the pieces are a number too large for a double, an escape without its digits, an integer
  // just above u32, and whole keys that can make a field appear twice.
  const std::vector<std::string> pieces = {"{", "}", "[", "]", ",", ":", "\"", "null", "1e999", "-", "\\u",
                                           "\"side\":", "\"method\":", "4294967296", " ", "\n"};
  // The content type is right and the texts are short, so 415 and 413 count as failures here.
  // Besides its fitting opening, a refusal must name a place.
  auto check = [](const HttpResponse& refusal) {
    if (refusal.status == 400) {
      EXPECT_TRUE(refusal.body.starts_with(syntax)) << refusal.body;
    } else {
      EXPECT_EQ(refusal.status, 422u) << refusal.body;
      EXPECT_TRUE(refusal.body.starts_with(data)) << refusal.body;
    }
    EXPECT_NE(refusal.body.find(" at line "), std::string::npos) << refusal.body;
  };
  // One request serves all rounds and all three reads; only its body changes.
  HttpRequest request;
  request.headers = {{"content-type", "application/json"}};
  for (int round = 0; round < 20000; ++round) {
    request.body = zenip::testing::mutate_text(seeds[round % seeds.size()], random, pieces, 4);
    auto rpc = read_json_body<api::RpcBody>(request);
    // A body that was read leaves this pointer null and is not looked at further, because a
    // mutated text has no known right record to compare with.
    if (auto* refusal = std::get_if<HttpResponse>(&rpc)) check(*refusal);
    auto question = read_json_body<model::Question>(request);
    if (auto* refusal = std::get_if<HttpResponse>(&question)) check(*refusal);
    auto conversation = read_json_body<model::ConversationParams>(request);
    if (auto* refusal = std::get_if<HttpResponse>(&conversation)) check(*refusal);
  }
}

}  // namespace
}  // namespace zenip::server::http::testing
