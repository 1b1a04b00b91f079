/*
 * Checks the records of HTTP exchanges: which keys they need, which may be null, what is left out
 * on writing, and the limits of their numbers. One filled sample exchange supplies most of the
 * nested records for the generic rules, and tables of JSON text cover the special cases of each
 * type. Two functions are tested beside the records: progress_share, which turns byte counts into
 * a percentage, and read_outcome, which reads a script's answer and puts its own prefix before any
 * error.
 */
#include <gtest/gtest.h>

#include <limits>

#include "model/event_samples.hpp"
#include "support/moments.hpp"
#include "model/requests/http_exchange.hpp"
#include "model/read_cases.hpp"
#include "model/record_cases.hpp"
#include "support/record_suite.hpp"

namespace zenip::model::http {
namespace {

using cases::check;
using cases::wrote;
using test::at;

// Sets each of the eight keys the generic check lists, including the optional expires, so that a
// full cookie can be checked key by key.
Cookie full_cookie() {
  return {.name = "sid",
          .value = "abc",
          .domain = "api.example.test",
          .host_only = true,
          .path = "/",
          .expires = at("2025-06-01T00:00:00Z"),
          .secure = true,
          .http_only = true};
}

// Serves twice: as the filled record for the generic rules and as the expected result when the
// same data is read from JSON in ScriptOutcome. A change here must be made in that JSON too.
Outcome full_outcome() {
  return {.set = {"token"},
          .variables = {{"user", "ada"}},
          .tests = {TestResult{.name = "ok", .ok = true}},
          .logs = {"{\"a\":1} done"},
          .error = "ReferenceError: x is not defined",
          .globals = {{"token", "t1"}}};
}

TEST(HttpRecords, GenericRules) {
  // The sample must have a response, a second sent header, a hop and a test, because they are
  // reached below by index or dereference without a check.
  const Exchange exchange = samples::exchange();
  // A key missing from both required and nullable, such as hops or logs, may be left out. In the
  // array form by still takes up the third place, so a short array has to give null there.
  test::check_record<Exchange>(
      {.name = "Exchange",
       .keys = {"id", "at", "by", "place", "request", "title", "sent", "response", "error", "missing", "hops",
                "stored", "tests", "script_errors", "logs", "set"},
       .required = {"id", "at", "place", "request", "title", "sent"},
       .array_required = {"id", "at", "place", "request", "title", "sent"},
       .nullable = {"by", "response", "error", "stored"}},
      exchange);
  test::check_record<Outgoing>({.name = "Outgoing", .keys = {"method", "url", "headers", "body"},
                                .required = {"method", "url", "headers"},
                                .array_required = {"method", "url", "headers"}, .nullable = {"body"}},
                               exchange.sent);
  test::check_record<Header>({.name = "Header", .keys = {"name", "value", "jar"}, .required = {"name", "value"},
                              .array_required = {"name", "value"}},
                             exchange.sent.headers[1]);
  test::check_record<Received>(
      {.name = "Received",
       .keys = {"status", "status_text", "ms", "size", "headers", "body", "base64", "truncated", "apart",
                "streamed"},
       .required = {"status", "status_text", "ms", "size", "headers", "body"},
       .array_required = {"status", "status_text", "ms", "size", "headers", "body"}},
      *exchange.response);
  test::check_record<Hop>({.name = "Hop", .keys = {"status", "url"}, .required = {"status", "url"},
                           .array_required = {"status", "url"}},
                          exchange.hops[0]);
  test::check_record<TestResult>({.name = "TestResult", .keys = {"name", "ok", "error"}, .required = {"name", "ok"},
                                  .array_required = {"name", "ok"}, .nullable = {"error"}},
                                 exchange.tests[0]);
  test::check_record<Progress>({.name = "Progress", .keys = {"status", "status_text", "headers", "received", "total"},
                                .required = {"status", "status_text", "headers", "received"},
                                .array_required = {"status", "status_text", "headers", "received"},
                                .nullable = {"total"}},
                               samples::progress());
  test::check_record<Cookie>(
      {.name = "Cookie",
       .keys = {"name", "value", "domain", "host_only", "path", "expires", "secure", "http_only"},
       .required = {"name", "value", "domain", "path"},
       .array_required = {"name", "value", "domain", "path"},
       .nullable = {"expires"}},
      full_cookie());
  // Neither the jar nor the book names a required key, so an empty object is enough to read one.
  test::check_record<Jar>({.name = "Jar", .keys = {"cookies"}}, Jar{{full_cookie()}});
  // The book maps a text key to a list of exchanges; the inner braces are that list, the next ones
  // the map entry and the map.
  test::check_record<Book>({.name = "Book", .keys = {"responses"}}, Book{{{"d3:api/users#2", {exchange}}}});
  test::check_record<Outcome>({.name = "Outcome", .keys = {"set", "variables", "tests", "logs", "error", "globals"},
                               .nullable = {"error"}},
                              full_outcome());
}

TEST(HttpRecords, Exchanges) {
  // The smallest outgoing request: the body is left out, while the empty header list has to be
  // there.
  const std::string sent = R"({"method":"GET","url":"http://h/","headers":[]})";
  // The required keys before sent, without braces, so a row can add what it needs. by is absent
  // here and stays absent in the written text.
  const std::string head = R"("id":"x1","at":"2025-01-01T00:00:00Z","place":"p","request":"1","title":"GET /")";
  // The array form goes by position: id, at, by, place, request, title, sent. Seven elements are
  // enough, as what follows is optional; with six, the error gives 6, the position where sent was
  // expected.
  check<Exchange>({
      // Failed before any answer.
      {"{" + head + R"(,"sent":)" + sent + R"(,"error":"connection refused"})",
       wrote("{" + head + R"(,"sent":)" + sent + R"(,"error":"connection refused"})")},
      // The array form may end after `sent`.
      {R"(["x1","2025-01-01T00:00:00Z",null,"p","1","GET /",)" + sent + "]", wrote("{" + head + R"(,"sent":)" + sent + "}")},
      {R"(["x1","2025-01-01T00:00:00Z",null,"p","1","GET /"])",
       "invalid length 6, expected struct Exchange with 16 elements"},
      // An empty list of stored cookies is not the same as none: it is written.
      {"{" + head + R"(,"sent":)" + sent + R"(,"stored":[]})", wrote("{" + head + R"(,"sent":)" + sent + R"(,"stored":[]})")},
      {"{" + head + R"(,"sent":)" + sent + R"(,"stored":null})", wrote("{" + head + R"(,"sent":)" + sent + "}")},
      {"{" + head + "}", "missing field `sent`"},
      {R"({"id":"x1","at":"2025-01-01T00:00:00Z","place":"p","title":"t","sent":)" + sent + "}",
       "missing field `request`"},
  });
  // Reads the seven-element array again to look at the record itself. The written text cannot tell
  // a list that was filled wrongly from one it merely leaves out, so each member after sent is
  // checked for being empty.
  Exchange read = record::from_text<Exchange>(R"(["x1","2025-01-01T00:00:00Z",null,"p","1","GET /",)" + sent + "]");
  EXPECT_FALSE(read.by || read.response || read.error || read.stored);
  EXPECT_TRUE(read.missing.empty() && read.hops.empty() && read.tests.empty() && read.script_errors.empty() &&
              read.logs.empty() && read.set.empty());
}

TEST(HttpRecords, AnswersHeadersAndCookies) {
  // The flags of an answer are written only when true: truncated is read as false and then
  // disappears, base64 stays. The body text passes through as it came. A status of 70000 exceeds
  // 65535, the most a u16 holds, and is refused rather than cut down.
  check<Received>({
      {R"({"status":200,"status_text":"OK","ms":3,"size":2,"headers":[],"body":"hi"})",
       wrote(R"({"status":200,"status_text":"OK","ms":3,"size":2,"headers":[],"body":"hi"})")},
      {R"({"status":200,"status_text":"OK","ms":3,"size":2,"headers":[],"body":"aGk=","base64":true,"truncated":false})",
       wrote(R"({"status":200,"status_text":"OK","ms":3,"size":2,"headers":[],"body":"aGk=","base64":true})")},
      {R"({"status":70000,"status_text":"OK","ms":3,"size":2,"headers":[],"body":""})",
       "invalid value: integer `70000`, expected u16"},
  });
  // jar follows the same rule: true is written, an explicit false is dropped.
  check<Header>({
      {R"({"name":"Cookie","value":"a=1","jar":true})", wrote(R"({"name":"Cookie","value":"a=1","jar":true})")},
      {R"({"name":"Accept","value":"*/*","jar":false})", wrote(R"({"name":"Accept","value":"*/*"})")},
  });
  // Cookies differ from headers here: their three flags are written even when false. Only expires
  // disappears when it has no value.
  const std::string session_cookie =
      R"({"name":"sid","value":"1","domain":"h","host_only":false,"path":"/","secure":false,"http_only":false})";
  // Leaving the flags out means false, and leaving expires out means the same as null. domain has
  // no default, so its absence is an error.
  check<Cookie>({
      {R"({"name":"sid","value":"1","domain":"h","path":"/"})", wrote(session_cookie)},
      {R"({"name":"sid","value":"1","domain":"h","path":"/","expires":null})", wrote(session_cookie)},
      {R"({"name":"sid","value":"1","path":"/"})", "missing field `domain`"},
  });
  // A missing list reads as empty and is then written out, but null does not count as an empty
  // list.
  check<Jar>({
      {"{}", wrote(R"({"cookies":[]})")},
      {R"({"cookies":null})", "invalid type: null, expected a sequence"},
  });
  // The keys come out sorted, whatever their order in the input: b before a is written as a before
  // b.
  check<Book>({
      {"{}", wrote(R"({"responses":{}})")},
      {R"({"responses":{"b":[],"a":[]}})", wrote(R"({"responses":{"a":[],"b":[]}})")},
  });
}

TEST(HttpRecords, Progress) {
  // Leaves out total, the only optional key. The rows that give null or use the four-element array
  // must be written back as exactly this text.
  const std::string four = R"({"status":200,"status_text":"OK","headers":[],"received":5})";
  // status must fit 16 bits, so 0 and 65535 pass and 65536 fails. When several keys are missing,
  // the error names the first in declared order: without status_text and received it is
  // status_text.
  check<Progress>({
      {four, wrote(four)},
      {R"({"status":200,"status_text":"OK","headers":[],"received":5,"total":null})", wrote(four)},
      {R"([200,"OK",[],5])", wrote(four)},
      {R"([200,"OK",[]])", "invalid length 3, expected struct Progress with 5 elements"},
      {R"({"status":0,"status_text":"","headers":[],"received":0})",
       wrote(R"({"status":0,"status_text":"","headers":[],"received":0})")},
      {R"({"status":65535,"status_text":"","headers":[],"received":0})",
       wrote(R"({"status":65535,"status_text":"","headers":[],"received":0})")},
      {R"({"status":65536,"status_text":"","headers":[],"received":0})",
       "invalid value: integer `65536`, expected u16"},
      {R"({"status":200,"status_text":"OK","headers":[],"received":-1})", "invalid value: integer `-1`, expected u64"},
      {R"({"status":200,"status_text":"OK","headers":{},"received":1})", "invalid type: map, expected a sequence"},
      {R"({"status":200,"status_text":"OK","headers":[{"name":"a"}],"received":1})", "missing field `value`"},
      {R"({"status":200,"headers":[]})", "missing field `status_text`"},
      {R"("x")", "invalid type: string \"x\", expected struct Progress"},
  });
}

// The share of an answer that has come, in whole percent; none where no size was
// announced, or where the size announced is 0 and a share means nothing.
TEST(HttpRecords, ProgressShare) {
  // The largest 64-bit count. Multiplying a count near it by 100 would wrap around, so the rows
  // using it fail if the share is computed that way.
  constexpr std::uint64_t max = std::numeric_limits<std::uint64_t>::max();
  struct Case {
    std::uint64_t received;
    std::optional<std::uint64_t> total;
    // Empty means that no share can be given, which is not the same as 0 percent: 0 of 10 gives 0,
    // while 0 of 0 gives nothing.
    std::optional<std::uint32_t> share;
  };
  // Shares are rounded down: 2 of 3 is 66.6 and gives 66, 999 of 1000 gives 99. So 100 appears
  // only once everything has come. max is odd, which puts max / 2 just under half and gives 49,
  // not 50.
  const Case table[] = {
      {5, std::nullopt, std::nullopt},
      {0, 0, std::nullopt},
      {7, 0, std::nullopt},
      {0, 10, 0},
      {1, 3, 33},
      {2, 3, 66},
      {999, 1000, 99},
      {1000, 1000, 100},
      {5000, 1000, 100},  // more than announced stays at 100
      {max - 1, max, 99},  // no overflow on huge sizes
      {max / 2, max, 49},
      {max, max, 100},
  };
  for (const Case& c : table) {
    SCOPED_TRACE(std::to_string(c.received) + " of " + (c.total ? std::to_string(*c.total) : "none"));
    Progress progress{.status = 200, .status_text = "OK", .received = c.received, .total = c.total};
    EXPECT_EQ(progress_share(progress), c.share);
  }
}

TEST(HttpRecords, ScriptOutcome) {
  // A script that reports nothing is valid: the empty object gives the default outcome, and so do
  // empty lists and maps with a null error.
  Outcome empty = read_outcome("{}");
  EXPECT_EQ(empty, Outcome{});
  EXPECT_EQ(read_outcome(R"({"set":[],"variables":{},"tests":[],"logs":[],"error":null,"globals":{}})"), Outcome{});
  // The log line contains quotes and braces of its own; it must come back as plain text and not be
  // read as JSON.
  Outcome outcome = read_outcome(
      R"({"set":["token"],"variables":{"user":"ada"},"tests":[{"name":"ok","ok":true}],"logs":["{\"a\":1} done"],)"
      R"("error":"ReferenceError: x is not defined","globals":{"token":"t1"}})");
  EXPECT_EQ(outcome, full_outcome());
  struct Case {
    std::string text, error;
  };
  // Each message is the fixed prefix, the reader's error and its position. A wrong value is
  // reported where it ends: the string token closes in column 14. A missing name is known only
  // when its object closes, in column 21. Empty text is reported at column 0.
  const Case failures[] = {
      {"", "the script answered something unreadable: EOF while parsing a value at line 1 column 0"},
      {R"({"set":"token"})",
       "the script answered something unreadable: invalid type: string \"token\", expected a sequence at line 1 column 14"},
      {R"({"variables":{"a":1}})",
       "the script answered something unreadable: invalid type: integer `1`, expected a string at line 1 column 19"},
      {R"({"tests":[{"ok":true}]})", "the script answered something unreadable: missing field `name` at line 1 column 21"},
  };
  for (const Case& c : failures) {
    EXPECT_EQ(test::error_of([&] { read_outcome(c.text); }), c.error);
  }
}

TEST(HttpRecords, WrittenForms) {
  // A text answer of a plain request has none of the four flags; a header line from
  // the jar is marked, the others are not.
  Exchange plain{.id = "x2", .at = at("2025-01-01T00:00:00Z"), .place = "p", .request = "1", .title = "GET /",
                 .sent = {.method = "GET", .url = "http://h/", .headers = {{"Cookie", "a=1", true}, {"Accept", "*/*", false}}},
                 .response = Received{.status = 200, .status_text = "OK", .ms = 1, .size = 2, .body = "hi"},
                 .stored = std::vector<std::string>{}};
  // Checks writing only. The unset by and error and the empty hops, tests and logs are left out,
  // but the empty header list of the answer is written, and so is stored, because it holds an
  // empty list rather than no value.
  test::check_writes<Exchange>({{plain,
                                 R"({"id":"x2","at":"2025-01-01T00:00:00Z","place":"p","request":"1","title":"GET /",)"
                                 R"("sent":{"method":"GET","url":"http://h/","headers":[{"name":"Cookie","value":"a=1","jar":true},)"
                                 R"({"name":"Accept","value":"*/*"}]},"response":{"status":200,"status_text":"OK","ms":1,)"
                                 R"("size":2,"headers":[],"body":"hi"},"stored":[]})"}});
  // The entries are given as b, then a, and must be written in sorted order.
  test::check_writes<Book>({{Book{{{"b", {}}, {"a", {}}}}, R"({"responses":{"a":[],"b":[]}})"}});
}

TEST(HttpRecords, GoldenFiles) {
  // One file holds the full sample exchange, so a change to that sample or to the written form
  // needs the file changed with it.
  const std::string golden = test::fixture(std::string("http_exchange.json"));
  EXPECT_EQ(test::expect_golden<Exchange>(golden), samples::exchange());
}

}  // namespace
}  // namespace zenip::model::http
