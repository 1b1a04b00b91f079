/*
 * Runs small scripts through run_request_script and checks the Outcome that comes back: globals,
 * variables, logs, tests and error. The tests share one helper, which fixes the request as a GET
 * of {{base}}/users with the single variable region=eu, so the expected texts can name those
 * values. They go from ordinary results, through scripts that end early, to scripts that have to
 * be stopped for time or memory. In these last cases the globals handed in must still be there
 * afterwards.
 */
#include "requests/request_script.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "requests/http_client.hpp"
#include "requests/script_process.hpp"

namespace zenip::requests {
namespace {

// Without a response the script sees `response` as undefined, as for a script that runs before the
// request is sent. The URL goes in with its placeholder unresolved, and getRaw gives it back in
// that form.
Outcome run(std::string code, std::map<std::string, std::string> globals = {},
            std::optional<model::http::Received> response = std::nullopt,
            std::chrono::milliseconds limit = TransferLimits{}.script) {
  return run_request_script({std::move(code), std::move(globals), "GET", "{{base}}/users", {{"region", "eu"}},
                             std::move(response)},
                            limit);
}

// The peak resident size of this process (VmHWM), in MiB.
std::uint64_t peak_mib() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    // The kernel writes the figure in kB. substr(6) drops the six characters of the label, and
    // stoull skips the blanks and stops at the unit, so "VmHWM:  204800 kB" gives 204800 / 1024 =
    // 200.
    if (line.rfind("VmHWM:", 0) == 0) return std::stoull(line.substr(6)) / 1024;
  }
  return 0;
}

model::http::Received json_answer(std::string body, std::string type = "application/json; charset=UTF-8") {
  model::http::Received answer;
  answer.status = 201;
  // The cookie header comes twice in two spellings, so lookups have to ignore case and keep both
  // values.
  answer.headers = {{"Content-Type", type}, {"Set-Cookie", "a=1"}, {"set-cookie", "b=2"}};
  answer.body = std::move(body);
  return answer;
}

TEST(RequestScript, GlobalsVariablesLogsAndTests) {
  auto outcome = run(R"(
    client.global.set('a', 1); client.global.set('a', 2);
    client.global.set('o', {x: 1}); client.global.set('n', null);
    client.global.clear('old');
    request.variables.set('v', request.environment.get('region') + request.method);
    client.log('a', 1, {b: 2}, undefined);
    client.test('passes', () => {});
    client.test('fails', () => false);
    client.test('throws', () => { throw new Error('boom'); });
    client.log(client.global.get('missing'), request.url.getRaw(), typeof response);
  )",
                     {{"old", "x"}, {"keep", "k"}});
  EXPECT_EQ(outcome.error, std::nullopt);
  // Values end up as strings: the second set of a wins as "2", null becomes an empty string and an
  // object becomes its JSON.
  EXPECT_EQ(outcome.globals, (std::map<std::string, std::string>{{"a", "2"}, {"keep", "k"}, {"n", ""}, {"o", R"({"x":1})"}}));
  // Each name is listed once, in the order of its first set; the cleared `old` is not listed.
  EXPECT_EQ(outcome.set, (std::vector<std::string>{"a", "o", "n"}));
  EXPECT_EQ(outcome.variables, (std::map<std::string, std::string>{{"v", "euGET"}}));
  // The undefined argument adds only its separator, hence the blank at the end of the first line.
  // A global that does not exist reads as null.
  EXPECT_EQ(outcome.logs, (std::vector<std::string>{R"(a 1 {"b":2} )", "null {{base}}/users undefined"}));
  ASSERT_EQ(outcome.tests.size(), 3u);
  EXPECT_TRUE(outcome.tests[0].ok);
  EXPECT_FALSE(outcome.tests[1].ok);
  // Returning false fails a test without a message; only a thrown error leaves one.
  EXPECT_EQ(outcome.tests[1].error, std::nullopt);
  EXPECT_EQ(outcome.tests[2].error, "boom");
}

TEST(RequestScript, TheResponseAsScriptsSeeIt) {
  auto outcome = run(R"(
    client.log(response.status, response.body.id, response.headers.valueOf('SET-COOKIE'),
               response.headers.valuesOf('Set-Cookie'), response.contentType.mimeType, response.contentType.charset);
  )",
                     {}, json_answer(R"({"id":7})"));
  // A JSON body is parsed before the script sees it, so body.id works. valueOf gives the first of
  // several values, valuesOf the whole list.
  EXPECT_EQ(outcome.logs, (std::vector<std::string>{R"(201 7 a=1 ["a=1","b=2"] application/json UTF-8)"}));
  auto text = run("client.log(typeof response.body, response.body)", {}, json_answer("plain <b>", "text/html"));
  EXPECT_EQ(text.logs, (std::vector<std::string>{"string plain <b>"}));
  auto binary = json_answer("");
  // The flag alone decides here: a body marked base64 is shown to the script as null.
  binary.base64 = true;
  EXPECT_EQ(run("client.log(response.body === null)", {}, binary).logs, (std::vector<std::string>{"true"}));
}

TEST(RequestScript, EndingsKeepWhatWasDone) {
  struct Case {
    std::string code;
    // No value means the script ended without an error, as exit() does. An empty string means that
    // some error text must come, whatever its wording, since that is left to the engine.
    std::optional<std::string> error;
    std::size_t logs;
  };
  const Case cases[] = {
      {"client.log('x'); client.assert(false)", "assertion failed", 1},
      {"client.log('x'); client.assert(0, 'no token')", "no token", 1},
      {"client.log('x'); client.exit(); client.log('y')", std::nullopt, 1},
      {"client.log('x'); throw 'plain'", "plain", 1},
      {"console.log('x')", "", 0},
      {"this is not javascript", "", 0},
  };
  for (const auto& c : cases) {
    auto outcome = run(c.code);
    // This has to be an ASSERT: the branches below dereference outcome.error when the case expects
    // one.
    ASSERT_TRUE(outcome.error.has_value() == c.error.has_value()) << c.code;
    if (c.error && !c.error->empty()) {
      EXPECT_EQ(outcome.error, c.error) << c.code;
    } else if (c.error) {
      EXPECT_FALSE(outcome.error->empty()) << c.code;
    }
    EXPECT_EQ(outcome.logs.size(), c.logs) << c.code;
  }
}

TEST(RequestScript, AnEndlessScriptIsStoppedAndLosesItsGlobals) {
  auto outcome =
      run("client.global.set('lost', 1); while (true) {}", {{"kept", "1"}}, std::nullopt, std::chrono::milliseconds(1000));
  EXPECT_EQ(outcome.error, "stopped after 1 s");
  // `lost` was set before the loop began, yet a stopped script hands back the globals it was
  // given.
  EXPECT_EQ(outcome.globals, (std::map<std::string, std::string>{{"kept", "1"}}));
  EXPECT_TRUE(outcome.set.empty());
}

// Whatever a script allocates (array buffers, array elements and strings lie outside
// the engine's collected heap), it fails with the memory message well before its time
// limit (the engine refuses the memory, or crashes in its process of its own), and the
// memory never reaches this process.
TEST(RequestScript, AScriptThatAllocatesWithoutEndRunsOutOfMemory) {
  // The array keeps a reference to each piece, so nothing can be collected. The random suffix
  // makes each string different from the others.
  const char* const scripts[] = {
      "var b = []; while (true) b.push(new Uint8Array(1 << 24).fill(1));",
      "var b = []; while (true) b.push(new Array(1e6).fill(1));",
      "var b = []; while (true) b.push('y'.repeat(1 << 20) + Math.random());",
  };
  for (const char* script : scripts) {
    auto outcome = run(std::string("client.global.set('lost', 1); ") + script, {{"kept", "1"}});
    EXPECT_EQ(outcome.error, std::string(script_memory_text)) << script;
    EXPECT_EQ(outcome.globals.at("kept"), "1") << script;
  }
  // The kernel's figure is a high-water mark, so memory taken and given back before this line
  // would still show.
  EXPECT_LT(peak_mib(), 256u);
  // The next script starts afresh.
  EXPECT_EQ(run("client.log(new Uint8Array(1 << 24).fill(1).length)").logs, (std::vector<std::string>{"16777216"}));
}

}  // namespace
}  // namespace zenip::requests
