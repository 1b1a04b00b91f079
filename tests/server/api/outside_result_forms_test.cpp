// The answers of the methods that reach outside the server, each in its written form:
// GitHub through the gh stand-in, link previews through the link stand-ins, a real git
// repository for the peeks, a loopback target for the request runner, a book plugin's
// stand-in, the agent tools' stand-ins for the detection, and an agent's reply that
// waits on conditions.
#include <gtest/gtest.h>

#include "git/fixture.hpp"
#include "server/api/result_form_checks.hpp"
#include "server/settings_feature/settings_server.hpp"
#include "support/conversation_server.hpp"
#include "support/http_target.hpp"

namespace zenip::testing {
namespace {

using namespace forms;

const std::string pull_seven = "https://github.com/acme/tool/pull/7";

// The keys of one request with its answer. `exchange()` applies them to `http.send`, `http.run`
// and `http.history`, so a change to the record is made here once for all three.
const std::vector<std::string> exchange_form = {"id",   "at",     "by",      "place", "request", "title",
                                                "sent", "response", "error", "missing", "hops",  "stored",
                                                "tests", "script_errors", "logs", "set"};
// Shared by `peek.file`, `peek.switch` and the `file` member of `peek.link`: a file has the same
// form whichever way it was reached.
const std::vector<std::string> peeked_file_form = {"root", "kind",     "path", "size",  "text",
                                                   "withheld", "folders", "at", "branch"};
// One form for a block a plugin rendered, whether it comes from a preview, an embed or a message's
// own blocks.
const std::vector<std::string> rendered_block_form = {"plugin", "lang",        "source", "html",  "data",
                                                      "parts",  "diagnostics", "module", "error", "trust"};
// Both cookie methods answer with a list of these, `http.cookies_delete` with the list after its
// deletion.
const std::vector<std::string> cookie_form = {"name", "value", "domain", "host_only",
                                              "path", "expires", "secure", "http_only"};

// One call and what its answer must look like. With the defaults a null anywhere in the answer is
// a failure, so a key that may be null has to be named in its row.
struct Row {
  std::string method;
  json::value params;
  Check check;
  std::set<std::string> nullable = {};  // keys the record writes as null on purpose
  bool from_page = false;               // a human-only method, asked over /api/rpc
};

// Looks into `sent` and `response` as well as at the outer keys, so a change inside either of them
// is noticed too.
Check exchange() {
  return all({within(exchange_form),
              member("sent", within({"method", "url", "headers", "body"})),
              member("response", within({"status", "status_text", "ms", "size", "headers", "body", "base64",
                                         "truncated", "apart", "streamed"}))});
}

// Every value of the object passes `each`.
Check values_are(Check each) {
  // The lambda holds its own copy of `each`, because the check runs long after this function has
  // returned. An object without entries passes; the rows for the globals therefore also name a key
  // they expect. The ASSERT leaves only the lambda, not the test.
  return [each](const json::value& answer) {
    ASSERT_TRUE(answer.is_object()) << json::to_compact(answer);
    for (const auto& entry : answer.as_object()) each(entry.value());
  };
}

Check is_string() {
  return [](const json::value& value) { EXPECT_TRUE(value.is_string()) << json::to_compact(value); };
}

class OutsideForms : public ::testing::Test {
 protected:
  void SetUp() override {
    // One reply feeds several rows: the `token` in the body becomes a global through the script in
    // api.http, and the Set-Cookie header gives `http.cookies` the one cookie it must list at
    // least.
    target.route("/login", [](const TargetRequest&) {
      return TargetReply{200, {{"Content-Type", "application/json"}, {"Set-Cookie", "sid=s1; Path=/"}}, R"({"token":"t1"})"};
    });
    // The file is put together here because it needs the target's address. Its request is named
    // `login`, the name `http.send` asks for, and the script after it stores the token: the body
    // {"token":"t1"} leaves the global token = t1.
    write_text(book() / "api.http", "### Log in\n# @name login\nPOST " + target.url("/login") +
                                         "\nContent-Type: application/json\n\n{\"user\": \"ada\"}\n\n"
                                         "> {%\n  client.global.set('token', response.body.token);\n%}\n");
    // Gives `http.env` a public environment, `dev`, to list.
    write_text(book() / "http-client.env.json", R"({"dev": {"host": "127.0.0.1"}})");
    // The GitHub rows need the first switch, and the rows with rendered blocks need the book's
    // plugin.
    write_text(server.home() / "config.toml", "[github]\nenabled = true\n[plugins]\nbook = \"always\"\n");
    // A docs folder inside the repository, opened below as a document, so that `peek.link` has a
    // document whose branch links lead into a repository.
    write_text(git.repo / "docs" / "index.md", "# Docs\n");
    // The heading is what `notes.md#notes` points at, in the agent's message as well as in the
    // `embed.fill` row.
    write_text(book() / "notes.md", "# Notes\n\nSome text.\n");
  }
  std::filesystem::path book() const { return server.book(); }

  TempDir gh_state;
  GitFixture git;
  HttpTarget target;
  ConversationServer server{"plugins/book",
                            {{"PATH", std::string(ZENIP_FAKES_DIR) + "/gh:" + ZENIP_FAKES_DIR + "/agents:/usr/bin:/bin"},
                             {"ZENIP_PATH_ONLY", "1"},
                             {"ZENIP_SANDBOX", "forms-box"},
                             {"GH_STATE", gh_state.path().string()},
                             {"ZENIP_NOW", "2026-12-17T18:00:00Z"},
                             {"TZ", "UTC"}}};
};

// First makes the threads, the document and the watch that the rows refer to, then asks one method
// after another of the same server and checks the form of each answer, not its values.
TEST_F(OutsideForms, EachMethodAnswersWithItsRecordsKeysInOrder) {
  const std::string repo = git.repo.string();
  // A thread opened by the user; the last two rows reply to it and switch its check-ins.
  json::value human = server.call("comment.add", json::object{{"document", "d1"}, {"body", "Is it done?"},
                                                              {"author", "user"}});
  const std::string thread(human.at("id").as_string());
  // A message that points into the repository makes it a known project of the server.
  server.call("comment.add", json::object{{"document", "d1"}, {"body", "see the app"},
                                          {"file", (git.repo / "src/app.rs").string()}, {"root", repo}});
  // The id in this answer is the document from which `peek.link` resolves its branch link.
  json::value docs = server.call("document.open", json::object{{"path", (git.repo / "docs").string()}});
  // An agent's message with an `embed` fence, so that `message.blocks` has at least one block to
  // return. The row passes this id both as the thread and as the message, since a thread's opening
  // message goes by the thread's own id.
  json::value blocks_thread = server.call(
      "comment.add", json::object{{"document", "d1"}, {"body", "Like this:\n\n```embed\nsrc: notes.md#notes\n```\n"},
                                  {"author", "agent"}});
  const std::string blocks_id(blocks_thread.at("id").as_string());
  // Added before the rows: `watch.list` runs while it is there, and `watch.remove` takes its id
  // from this answer.
  json::value watch = server.call("watch.add", json::object{{"document", "d1"}, {"page", "index"}});
  // The same place for the run, the history, the globals and the cookies, so each of them sees
  // what the earlier requests of that file left behind.
  const json::value http_place = json::object{{"document", "d1"}, {"page", "api"}, {"file", "api.http"}};

  // The rows run in this order and some need those before them. `http.send` and `http.run` leave
  // the exchanges, the token and the cookie that the history, globals and cookies rows then
  // expect. The cookies are listed before `http.cookies_delete`, whose own list may be empty and
  // so has no minimum. The watch is listed before it is removed. A new row that changes or deletes
  // something belongs after the rows that read it.
  const std::vector<Row> rows = {
      {"integration.detect", nullptr,
       all({exactly({"agents", "herdr", "sandbox"}),
            member("agents", array_of(within({"id", "name", "found", "path", "version", "install", "signed_in",
                                              "account", "connected"}),
                                      3)),
            member("herdr", within({"found", "path", "version", "install"}))})},
      {"github.pull", json::object{{"url", pull_seven}},
       exactly({"age_ms", "local_head", "repo", "number", "url", "title", "author", "base", "head", "commit",
                "committed_at", "status", "reviewers", "checks"}),
       {"local_head", "author", "commit", "committed_at"}},
      {"github.head", json::object{{"url", pull_seven}, {"branch", "topic"}}, exactly({"head"}), {"head"}},
      {"github.ask", json::object{{"document", "d1"}, {"page", "index"}, {"url", pull_seven}},
       exactly({"comment", "url", "snapshot"}), {"snapshot"}},
      {"peek.browse", json::object{{"root", repo}, {"dir", repo}}, within({"dir", "entries", "more"})},
      {"peek.file", json::object{{"root", repo}, {"path", (git.repo / "src/app.rs").string()}},
       within(peeked_file_form)},
      {"peek.branches", json::object{{"root", repo}}, exactly({"root", "current", "branches"})},
      {"peek.switch", json::object{{"root", repo}, {"path", (git.repo / "feature.txt").string()}, {"branch", "feature/x"}},
       within(peeked_file_form)},
      {"peek.link", json::object{{"document", docs.at("id")}, {"link", "branch:feature/x/feature.txt"}, {"open", true}},
       all({exactly({"repo", "branch", "path", "file"}), member("file", within(peeked_file_form))})},
      {"http.env", json::object{{"document", "d1"}, {"page", "api"}}, exactly({"names", "public", "private"})},
      {"http.send", json::object{{"document", "d1"}, {"page", "api"}, {"file", "api.http"}, {"request", "login"}},
       exchange()},
      {"http.run", http_place, all({within({"exchanges", "stopped_at"}), member("exchanges", array_of(exchange(), 1))})},
      {"http.history", http_place, values_are(array_of(exchange(), 1))},
      {"http.globals", http_place, all({values_are(is_string()), member("token", is_string())})},
      {"http.global_set", json::object{{"document", "d1"}, {"name", "extra"}, {"value", "x"}},
       all({values_are(is_string()), member("extra", is_string())})},
      {"http.cookies", http_place, array_of(within(cookie_form), 1)},
      {"http.cookies_delete", json::object{{"document", "d1"}}, array_of(within(cookie_form))},
      {"plugin.list", json::object{{"document", "d1"}}, within({"plugins", "problems", "book"})},
      {"plugin.preview", json::object{{"document", "d1"}, {"fence", "cards"}}, within(rendered_block_form)},
      {"plugins.trust", json::object{{"folder", book().string()}}, exactly({"trusted"}), {}, true},
      {"message.blocks", json::object{{"comment", blocks_id}, {"message", blocks_id}},
       array_of(all({within({"index", "lang", "source", "plugin"}), member("plugin", within(rendered_block_form))}), 1)},
      {"embed.fill", json::object{{"document", "d1"}, {"page", "index"}, {"source", "src: notes.md#notes"}},
       within(rendered_block_form)},
      {"watch.list", json::object{{"session", "work"}}, exactly({"session", "watches"})},
      {"watch.remove", json::object{{"id", watch.at("watch").at("id")}}, exactly({"removed"})},
      {"comment.reply", json::object{{"comment", thread}, {"body", "waiting"}, {"until", json::array{"time 20m"}}},
       tail_is({"url"})},
      {"comment.check_ins", json::object{{"target", thread}, {"on", false}}, tail_is({"url"})},
  };
  // watch.add's hint is null when the watch has an owner and a text when it has none.
  EXPECT_EQ(keys_of(watch), (std::vector<std::string>{"session", "watch", "hint"})) << json::to_compact(watch);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.method);
    // A human-only method has to come the way the pages ask. Both ways give back the whole reply,
    // so the lines below treat them alike.
    json::value reply = row.from_page
                            ? server.rpc(json::object{{"method", row.method}, {"params", row.params}})
                            : server.reply(row.method, row.params);
    // An error reply has no `result`. The ASSERT then ends the test with the reply printed, which
    // also spares the later rows that build on this one.
    const auto* result = reply.as_object().if_contains("result");
    ASSERT_NE(result, nullptr) << json::to_compact(reply);
    row.check(*result);
    // A second look at the same answer, for nulls: a key without a value is to be left out unless
    // its row lists it as nullable.
    EXPECT_FALSE(holds_null(*result, row.nullable)) << json::to_compact(*result);
  }
}

// Link previews through the link stand-ins: a card, and a lookup that failed.
TEST(LinkPreviewForm, AnUnfurlAnswersItsLookupInOrder) {
  TempDir calls;
  SettingsServer server({{"PATH", std::string(ZENIP_FAKES_DIR) + "/links:/usr/bin:/bin"},
                         {"ZENIP_FAKE_LOG", (calls / "calls.log").string()}});
  // Link previews for GitHub need the feature switched on, and the file is written before the
  // first call.
  write_text(server.home / "config.toml", "migrated = 1\n[github]\nenabled = true\n");
  const std::vector<std::string> lookup = {"title", "state", "error", "pending", "card"};
  // Pull 12 is found and gives a card; 404 is the lookup that fails. The failed one must still be
  // a `result` with the same record, not an error reply.
  for (const std::string url : {"https://github.com/o/r/pull/12", "https://github.com/o/r/pull/404"}) {
    SCOPED_TRACE(url);
    json::value reply = server.socket_call("link.unfurl", json::object{{"url", url}});
    ASSERT_TRUE(reply.as_object().contains("result")) << json::to_compact(reply);
    within(lookup, true)(reply.at("result"));
    // No nullable keys are passed, so whatever a lookup does not have, such as a card after a
    // failure, must be absent rather than null.
    EXPECT_FALSE(holds_null(reply.at("result"))) << json::to_compact(reply);
  }
}

}  // namespace
}  // namespace zenip::testing
