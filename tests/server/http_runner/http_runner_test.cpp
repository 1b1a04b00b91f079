// The request runner on a real server state: sends of a book's `.http` file against a
// loopback target, with environments, scripts, cookies and the store; the card's
// store methods; the command line's `http.cli`.
#include "server/http_runner/http_runner.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "core/error.hpp"
#include "server/http_runner/http_cli.hpp"
#include "server/state/state_driver.hpp"
#include "support/http_target.hpp"
#include "support/scoped.hpp"

namespace zenip::server::testing {
namespace {

using zenip::testing::HttpTarget;
using zenip::testing::TargetReply;
using zenip::testing::TargetRequest;

// The order of the four requests matters to the tests: `me` needs the token that the script of
// `login` sets, and a run has to reach `gone`, which answers 404, before `never`. `{{host}}` comes
// from the shared environment file and `{{secret}}` from the private one.
constexpr std::string_view requests_text = R"(@base = {{host}}

### Log in
# @name login
POST {{base}}/login?key={{secret}}
Content-Type: application/json

{"user": "ada"}

> {%
  client.global.set('token', response.body.token);
  client.test('status', () => response.status === 200);
%}

### Who am I
# @name me
GET {{base}}/me
Authorization: Bearer {{token}}

### Gone
# @name gone
GET {{base}}/gone

### Never
# @name never
GET {{base}}/me
)";

// Each test gets a fresh state, book folder and target, so the cookies, globals and exchanges of
// one test are not there in the next. Requests go through the handlers directly, without a front
// server.
class HttpRunner : public ::testing::Test {
 protected:
  StateDriver driver;
  zenip::testing::TempDir book;
  HttpTarget target;

  void SetUp() override {
    // The answer carries both things a later request can pick up: the token in the JSON, which the
    // script of `login` stores as a global, and the `sid` cookie.
    target.route("/login", [](const TargetRequest&) {
      return TargetReply{200, {{"Content-Type", "application/json"}, {"Set-Cookie", "sid=s1; Path=/"}}, R"({"token":"tk-1"})"};
    });
    target.route("/me", [](const TargetRequest&) { return TargetReply{200, {{"Content-Type", "text/plain"}}, "ada"}; });
    target.route("/gone", [](const TargetRequest&) { return TargetReply{404, {}, "no"}; });
    zenip::testing::write_text(book / "api.http", std::string(requests_text));
    zenip::testing::write_text(book / "intro.md", "# Intro\n");
    // `host` holds the target's whole base URL, which is why the requests write `{{base}}/me` with
    // no scheme before it.
    zenip::testing::write_text(book / "http-client.env.json",
                               R"({"dev": {"host": ")" + target.url("").substr(0, target.url("").size()) + R"("}})");
    zenip::testing::write_text(book / "http-client.private.env.json", R"({"dev": {"secret": "s3cr3t-value"}})");
    commit_state_events(*driver.state, [&](Store& store, ChangeList&) {
      model::Document document;
      document.id = "d1";
      document.path = book.path();
      document.format = "book";
      document.title = "Book";
      store.documents.push_back(document);
    });
    driver.received();
  }

  // `request` is the name after `@name`. The environment is "dev" unless a test passes another, as
  // the "prod" case does to reach an unknown one.
  model::HttpSendParams send_params(std::string request, std::optional<std::string> env = "dev") {
    model::HttpSendParams params;
    params.document = "d1";
    params.file = "api.http";
    params.request = std::move(request);
    params.env = std::move(env);
    return params;
  }
};

TEST_F(HttpRunner, ASendIsStoredAnnouncedAndBlanked) {
  // Taken before the send, to show below that sending announces its events at the current cursor
  // and does not move it.
  const auto cursor = current_cursor(*driver.state);
  auto login = handle_http_send(*driver.state, send_params("login"));
  ASSERT_TRUE(login.response) << login.error.value_or("");
  EXPECT_EQ(login.place, "api.http");
  EXPECT_EQ(login.title, "Log in");
  // The stored URL shows six bullets for the twelve characters of the secret, so the blank does
  // not give away its length. The next check shows that the target still received the real value.
  EXPECT_EQ(login.sent.url, target.url("/login?key=\u2022\u2022\u2022\u2022\u2022\u2022"));
  EXPECT_EQ(target.first_to("/login").path, "/login?key=s3cr3t-value");
  // `stored` lists the names of the cookies the answer set and `set` the names of the globals the
  // script set; neither holds values.
  EXPECT_EQ(login.stored, (std::vector<std::string>{"sid"}));
  EXPECT_EQ(login.set, (std::vector<std::string>{"token"}));
  ASSERT_EQ(login.tests.size(), 1u);
  EXPECT_TRUE(login.tests[0].ok);
  EXPECT_TRUE(login.id.starts_with("x"));

  // The checks inside the loop would pass with no events at all; these flags make sure that both
  // the progress and the finished exchange were announced.
  bool progress = false, sent = false;
  for (const auto& event : driver.received()) {
    EXPECT_EQ(event.seq, cursor);
    EXPECT_EQ(event.document_id, "d1");
    if (std::holds_alternative<model::HttpProgress>(event.payload)) progress = true;
    if (const auto* s = std::get_if<model::HttpSent>(&event.payload)) {
      sent = true;
      EXPECT_EQ(s->exchange->id, login.id);
    }
  }
  EXPECT_TRUE(progress);
  EXPECT_TRUE(sent);
  EXPECT_EQ(current_cursor(*driver.state), cursor);

  // The script's global and the cookie reach the next request.
  auto me = handle_http_send(*driver.state, send_params("me"));
  ASSERT_TRUE(me.response);
  const auto seen = target.last_to("/me");
  EXPECT_EQ(seen.header("authorization"), "Bearer tk-1");
  EXPECT_EQ(seen.header("cookie"), "sid=s1");

  model::HttpPlaceParams place{"d1", std::nullopt, std::nullopt, std::nullopt, "", "api.http"};
  auto history = handle_http_history(*driver.state, place);
  EXPECT_EQ(history["login"].front().id, login.id);
  EXPECT_EQ(history["login"].front().sent.url, login.sent.url);
  EXPECT_EQ(handle_http_cookies(*driver.state, place).size(), 1u);
  EXPECT_EQ(handle_http_globals(*driver.state, place), (requests::Globals{{"token", "tk-1"}}));
}

// The peak resident size of this process, the server here (VmHWM), in MiB.
std::uint64_t peak_mib() {
  // A line such as "VmHWM:   204800 kB" gives 200: substr drops the six characters of the label,
  // stoull skips the blanks and stops before the unit, and the kB are divided down to MiB. Where
  // the file or the line is absent the result is 0.
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stoull(line.substr(6)) / 1024;
  }
  return 0;
}

TEST_F(HttpRunner, AScriptThatAllocatesWithoutEndFailsAndTheServerStaysSmall) {
  // Each buffer is 1 << 24 bytes, 16 MiB, so four of them already come to the limit of 64 MiB.
  // Filling them writes to the memory, so that it counts as resident. The second request does the
  // same with ordinary arrays, so that the limit is shown to cover both kinds of memory.
  zenip::testing::write_text(book / "hogs.http",
                             "### Buffers\n# @name buffers\n"
                             "< {% var b = []; while (true) b.push(new Uint8Array(1 << 24).fill(1)); %}\n"
                             "GET {{host}}/me\n\n"
                             "### Arrays\n# @name arrays\n"
                             "< {% var b = []; while (true) b.push(new Array(1e6).fill(1)); %}\n"
                             "GET {{host}}/me\n");
  for (const char* request : {"buffers", "arrays"}) {
    auto params = send_params(request);
    params.file = "hogs.http";
    auto exchange = handle_http_send(*driver.state, params);
    EXPECT_EQ(exchange.script_errors,
              (std::vector<std::string>{"before the request: out of memory: a request script may use 64 MiB"}))
        << request;
    EXPECT_EQ(exchange.error, "not sent, the script before the request failed") << request;
  }
  // Both requests name `/me`, so an empty list shows that a failed script before the request keeps
  // it from going out.
  EXPECT_TRUE(target.requests_to("/me").empty());
  // The peak covers the whole life of the process, so it includes tests that ran earlier in it.
  // The bound therefore leaves room above the 64 MiB of a script.
  EXPECT_LT(peak_mib(), 256u);
}

TEST_F(HttpRunner, ARunStopsAtTheFirstFailure) {
  model::HttpRunParams params;
  params.document = "d1";
  params.file = "api.http";
  params.env = "dev";
  auto run = handle_http_run(*driver.state, params);
  // `login` and `me` pass and `gone` gets a 404. The failing exchange is part of the result, which
  // makes three, and `never` is not sent.
  ASSERT_EQ(run.exchanges.size(), 3u);
  EXPECT_EQ(run.stopped_at, "gone");
  EXPECT_TRUE(target.requests_to("/gone").size() == 1);
  // The same parameters now describe a block in a page: its source is given directly, the file is
  // cleared, and the place of the exchange becomes the page and the block joined by "#".
  params.source = "GET " + target.url("/me") + "\n";
  params.file.reset();
  params.page = "intro";
  params.block = "b1";
  auto passed = handle_http_run(*driver.state, params);
  EXPECT_EQ(passed.exchanges.size(), 1u);
  EXPECT_FALSE(passed.stopped_at);
  EXPECT_EQ(passed.exchanges[0].place, "intro#b1");
}

// Every case has to be refused before anything goes out. The two checks after the loop hold for
// all cases together: the target saw no request and the history of the file is empty.
TEST_F(HttpRunner, PreparationFailuresLeaveNoTrace) {
  struct Case {
    model::HttpSendParams params;
    std::string error;
  };
  auto with_set = send_params("me");
  with_set.set = {"a"};
  auto with_off = send_params("me");
  auto page_place = send_params("me");
  // A block in a page cannot be read by its place alone, so a page without a source is refused.
  page_place.file.reset();
  page_place.page = "intro";
  with_off.off = {"X-None"};
  auto bad_file = send_params("me");
  bad_file.file = "http-client.env.json";
  auto private_file = send_params("me");
  // SetUp did write this file, yet the error says that the book has no such file, unlike the
  // shared environment file above, which is found and refused for its kind.
  private_file.file = "http-client.private.env.json";
  auto unknown = send_params("me");
  unknown.document = "d9";
  const Case cases[] = {
      {send_params("x"), "the block has no request `x`"},
      {with_set, "--set takes name=value, not `a`"},
      {with_off, "the request has no parameter or header `X-None`"},
      {send_params("me", "prod"), "there is no environment `prod`"},
      {page_place, "name the source of the block"},
      {bad_file, "http-client.env.json is no .http file of the book"},
      {private_file, "the book has no file http-client.private.env.json"},
      {unknown, "unknown document `d9`"},
  };
  for (const auto& c : cases) {
    try {
      handle_http_send(*driver.state, c.params);
      // Reached only when the send did not throw; the message tells which case went through.
      ADD_FAILURE() << c.error;
    } catch (const Error& error) {
      EXPECT_EQ(std::string(error.what()), c.error);
    }
  }
  EXPECT_TRUE(target.requests().empty());
  model::HttpPlaceParams place{"d1", std::nullopt, std::nullopt, std::nullopt, "", "api.http"};
  EXPECT_TRUE(handle_http_history(*driver.state, place).empty());
}

TEST_F(HttpRunner, SetAndOffChangeOneSendOnly) {
  auto params = send_params("me");
  // Each entry is split at its first "=", so the header's value is "Basic x=y" whole. A name the
  // request has as a header replaces that header; `page` is not one, so it becomes a query
  // parameter.
  params.set = {"Authorization=Basic x=y", "page=2"};
  handle_http_send(*driver.state, params);
  auto seen = target.last_to("/me");
  EXPECT_EQ(seen.header("authorization"), "Basic x=y");
  EXPECT_EQ(seen.path, "/me?page=2");
  params.set.clear();
  // The name is written in lower case on purpose: it has to match the `Authorization` header of
  // the file whatever its case.
  params.off = {"authorization"};
  handle_http_send(*driver.state, params);
  EXPECT_EQ(target.last_to("/me").header("authorization"), std::nullopt);
  // The changes apply to what is sent, not to the file, which still has its own header line.
  EXPECT_NE(zenip::testing::read_text(book / "api.http").find("Authorization: Bearer {{token}}"), std::string::npos);
}

TEST_F(HttpRunner, WritingMergesOrRefusesAConflict) {
  const std::string base = zenip::testing::read_text(book / "api.http");
  auto edited = base;
  edited.replace(edited.find("### Gone"), 8, "### Gone away");
  // The arguments are the document, the file, the text the editor started from and the edited
  // text. The file on disk still equals the starting text here, so the edit is written as it is.
  auto written = handle_http_write(*driver.state, {"d1", "api.http", base, edited});
  EXPECT_EQ(written.source, edited);
  EXPECT_EQ(zenip::testing::read_text(book / "api.http"), edited);

  // Another change on disk in other lines merges; in the same lines nothing is written.
  auto disk = edited;
  disk.replace(disk.find("### Never"), 9, "### Never sent");
  zenip::testing::write_text(book / "api.http", disk);
  auto ours = edited;
  ours.replace(ours.find("### Who am I"), 12, "### Who");
  // The disk differs from the common base `edited` only at `### Never` and the editor's text only
  // at `### Who am I`, so both changes are kept.
  auto merged = handle_http_write(*driver.state, {"d1", "api.http", edited, ours});
  EXPECT_NE(merged.source.find("### Who\n"), std::string::npos);
  EXPECT_NE(merged.source.find("### Never sent"), std::string::npos);

  // The merged text is now both the file's content and the editor's base. Each side then renames
  // the same heading, which no merge can settle.
  auto theirs = merged.source;
  theirs.replace(theirs.find("### Who\n"), 8, "### Them\n");
  zenip::testing::write_text(book / "api.http", theirs);
  auto mine = merged.source;
  mine.replace(mine.find("### Who\n"), 8, "### Me\n");
  try {
    handle_http_write(*driver.state, {"d1", "api.http", merged.source, mine});
    ADD_FAILURE() << "a conflicting write went through";
  } catch (const Error& error) {
    EXPECT_EQ(std::string(error.what()), "the file changed on disk in the lines you edited; reload it");
  }
  // The refused write left the other side's text in place, with no part of `mine` in it.
  EXPECT_EQ(zenip::testing::read_text(book / "api.http"), theirs);
}

TEST_F(HttpRunner, WritingIntoACrlfFileMergesTheLinesAsTheEditorHoldsThem) {
  // The editor holds the file with "\n" line ends; the file on disk has "\r\n" and an
  // edit made since in another line.
  const std::string base = zenip::testing::read_text(book / "api.http");
  std::string crlf;
  // Turns every "\n" into "\r\n". The heading replaced next ends before its line break, so the new
  // line keeps its "\r\n".
  for (char c : base) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  crlf.replace(crlf.find("### Never"), 9, "### Never sent");
  zenip::testing::write_text(book / "api.http", crlf);
  auto ours = base;
  ours.replace(ours.find("### Who am I"), 12, "### Who");
  // `base` and `ours` have bare "\n" ends. Compared byte by byte, every line would differ from the
  // disk and the write would be refused as a conflict, so line ends must not count as changes.
  auto merged = handle_http_write(*driver.state, {"d1", "api.http", base, ours});
  const std::string file = zenip::testing::read_text(book / "api.http");
  EXPECT_EQ(merged.source, file);
  EXPECT_NE(file.find("### Who\r\n"), std::string::npos) << file;
  EXPECT_NE(file.find("### Never sent"), std::string::npos) << file;
  // Looks at each "\n" of the file for a "\r" before it. The text starts with `@base`, so the
  // first "\n" is never at 0 and `at - 1` stays in range.
  for (std::size_t at = file.find('\n'); at != std::string::npos; at = file.find('\n', at + 1))
    ASSERT_EQ(file[at - 1], '\r') << file;
}

TEST_F(HttpRunner, ConcurrentGlobalSetsBothSurviveAndSecretsAreBlanked) {
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i) {
    // `i` is captured by value because the loop goes on changing it while the threads run. Each
    // thread sets its own name, so a set that wrote back an older copy of the globals would lose
    // another thread's value.
    threads.emplace_back([&, i] {
      handle_http_global_set(*driver.state, {"d1", "g" + std::to_string(i), "has s3cr3t-value inside"});
    });
  }
  for (auto& t : threads) t.join();
  // Setting no value removes the global: of g0 to g7, seven are left. The call also returns the
  // globals as they stand after it, which the checks below read.
  auto globals = handle_http_global_set(*driver.state, {"d1", "g0", std::nullopt});
  EXPECT_EQ(globals.size(), 7u);
  // The call names no environment, yet the private value is blanked, and only that part of the
  // text is replaced.
  EXPECT_EQ(globals["g1"], "has \u2022\u2022\u2022\u2022\u2022\u2022 inside");
}

TEST_F(HttpRunner, EnvironmentsNameTheirPrivateVariablesOnly) {
  model::HttpPlaceParams place{"d1", std::nullopt, std::nullopt, std::nullopt, "", "api.http"};
  auto listing = handle_http_env(*driver.state, place);
  EXPECT_EQ(listing.names, (std::vector<std::string>{"dev"}));
  EXPECT_EQ(listing.private_["dev"], (std::vector<std::string>{"secret"}));
  // The whole listing is searched as text, so the secret's value may not turn up in any field,
  // while its name is listed as private.
  EXPECT_EQ(record::to_compact(listing).find("s3cr3t"), std::string::npos);
}

TEST_F(HttpRunner, TheCommandLineSendsAndReadsTheLast) {
  model::HttpCliParams params;
  // The command line names a file by its path and no document id, so the handler has to find the
  // book that holds it. With nothing sent, `last` is an error and not an empty answer.
  params.action = "last";
  params.path = book / "api.http";
  params.request = "login";
  params.env = "dev";
  try {
    handle_http_cli(*driver.state, params);
    ADD_FAILURE() << "nothing was sent yet";
  } catch (const Error& error) {
    EXPECT_EQ(std::string(error.what()), "`login` has not been sent yet");
  }
  params.action = "send";
  params.agent.pane = "w1:p1";
  auto sent = record::to_value(handle_http_cli(*driver.state, params));
  EXPECT_EQ(json::to_compact(sent.at("by")), "\"agent\"");
  params.action = "last";
  auto last = record::to_value(handle_http_cli(*driver.state, params));
  EXPECT_EQ(last.at("id"), sent.at("id"));
  // Without a request: the newest exchange of each request sent, by the request's key.
  params.request.reset();
  auto newest = record::to_value(handle_http_cli(*driver.state, params));
  EXPECT_EQ(json::to_compact(newest), "{\"login\":" + json::to_compact(sent) + "}");
  params.request = "login";
  params.action = "sent";
  try {
    handle_http_cli(*driver.state, params);
    ADD_FAILURE();
  } catch (const Error& error) {
    EXPECT_EQ(std::string(error.what()), "no http action `sent`");
  }
  params.action = "send";
  // Leaving out the request is fine for `last` but not for `send` when the file holds several; the
  // error lists their names in file order.
  params.request.reset();
  try {
    handle_http_cli(*driver.state, params);
    ADD_FAILURE();
  } catch (const Error& error) {
    EXPECT_EQ(std::string(error.what()), "the block holds 4 requests, name one: login, me, gone, never");
  }
}

// A book deleted from disk while still open keeps its own folder: the book beside it,
// opened earlier, still holds its request file, its exchanges and its cookies.
TEST_F(HttpRunner, ABookGoneFromDiskClaimsNoFileOfTheBookBesideIt) {
  // A folder beside the book that is never created; the check after it makes sure that no such
  // folder happens to exist.
  const auto gone = book.path().parent_path() / (book.path().filename().string() + "-gone");
  ASSERT_FALSE(std::filesystem::exists(gone));
  commit_state_events(*driver.state, [&](Store& store, ChangeList&) {
    model::Document later;
    later.id = "d5";
    later.path = gone;
    later.format = "book";
    later.title = "Gone";
    // One hour newer than the first book, so a lookup that went by the latest update alone would
    // choose the missing one.
    later.updated_at = store.documents.front().updated_at;
    later.updated_at.seconds += 3600;
    store.documents.push_back(later);
  });
  model::HttpCliParams params;
  params.action = "send";
  params.path = book / "api.http";
  params.request = "login";
  params.env = "dev";
  auto sent = handle_http_cli(*driver.state, params);
  // The handler returns a variant, because `last` without a request gives a map and not one
  // exchange. A null pointer here means that the answer was of another kind.
  const auto* exchange = std::get_if<model::http::Exchange>(&sent);
  ASSERT_NE(exchange, nullptr);
  EXPECT_EQ(exchange->place, "api.http");
  // Asks under the first book's id: the exchange and the cookie found there show that the send was
  // filed with it and not with `d5`.
  model::HttpPlaceParams place{"d1", std::nullopt, std::nullopt, std::nullopt, "", "api.http"};
  auto history = handle_http_history(*driver.state, place);
  ASSERT_EQ(history["login"].size(), 1u);
  EXPECT_EQ(history["login"].front().id, exchange->id);
  EXPECT_EQ(handle_http_cookies(*driver.state, place).size(), 1u);
}

}  // namespace
}  // namespace zenip::server::testing
