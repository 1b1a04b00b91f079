// Arms that send more than one request or build their parameters from the
// environment, over a socket pair that answers as a server would.
#include <gtest/gtest.h>

#include "support/caller_env.hpp"

#include "cli/arms.hpp"
#include "support/socket_pair.hpp"
#include "core/error.hpp"
#include "support/scoped.hpp"
#include "support/call_texts.hpp"

namespace zenip::cli {
namespace {

using client::Pair;
using testing::ScopedEnv;

// Runs `arm`, capturing what it prints on standard output.
std::string printed(const std::function<void()>& arm) {
  ::testing::internal::CaptureStdout();
  // Standard output belongs to the whole process, so the capture has to start before the arm and
  // end after it. Use this only for arms expected to return: an exception would skip the call that
  // ends the capture. The tests for refusals use `failure` or a try block instead.
  arm();
  return ::testing::internal::GetCapturedStdout();
}

using zenip::testing::failure;

// Gives each test a working folder with one small diagram in it, and an environment that points at
// that folder.
class InHome : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_.path());
    testing::write_text(dir_ / "flow.mmd", "graph TD\nA-->B\n");
  }
  void TearDown() override { std::filesystem::current_path(old_); }
  testing::TempDir dir_;
  std::filesystem::path old_;
  ScopedEnv no_browser_{"ZENIP_NO_BROWSER", "1"};
  // Reads `dir_`, so it has to be declared after it: members are built in the order of
  // declaration.
  ScopedEnv home_{"ZENIP_HOME", dir_.path().string()};
};

TEST_F(InHome, OpenSendsTheDocumentThenShowsItAndKeepsTheShowAnswerUnderBrowser) {
  Pair pair;
  // Both answers are queued before the arm runs, one line each, with the ids the client will give
  // its requests: counting from 1 in the order sent. An arm that sent another request in between
  // would no longer match them.
  pair.answer("{\"id\":\"1\",\"result\":{\"document\":\"d3\",\"url\":\"http://x/d3\"}}\n"
              "{\"id\":\"2\",\"result\":{\"shown\":true}}\n");
  OpenArgs args;
  args.path = "flow.mmd";
  // Skips the check of the diagram: the first request is then `document.open`, whereas the test
  // without this switch sees `diagram.validate` first.
  args.force = true;
  args.background = true;
  std::string out = printed([&] { arms::run_open(*pair.client, args); });
  // The arm prints one object: the result of the first request, with the result of the second
  // added under `browser`.
  EXPECT_EQ(out, "{\n  \"document\": \"d3\",\n  \"url\": \"http://x/d3\",\n  \"browser\": {\n    \"shown\": true\n  }\n}\n");
  // The relative name goes out as an absolute path, and options not given go as null. The second
  // request takes its document id, `d3`, from the first answer, and `background` turns into
  // `front` false.
  EXPECT_EQ(pair.received(),
            "{\"id\":\"1\",\"method\":\"document.open\",\"params\":{\"path\":\"" + (dir_ / "flow.mmd").string() +
                "\",\"session\":null,\"title\":null,\"format\":null,\"kind\":null,\"scaffold\":false}}\n"
                "{\"id\":\"2\",\"method\":\"ui.show\",\"params\":{\"document\":\"d3\",\"front\":false,\"launch\":false}}\n");
}

TEST_F(InHome, OpenWithNoOpenSendsOnlyTheDocument) {
  Pair pair;
  // One answer is enough because `no_open` ends the arm after the first request; the printed
  // object then has no `browser` member.
  pair.answer("{\"id\":\"1\",\"result\":{\"document\":\"d3\"}}\n");
  OpenArgs args;
  // No such file exists in the folder. Its name is still made absolute, and with `scaffold` set
  // the document is opened without a check first.
  args.path = "new.mmd";
  args.scaffold = true;
  args.no_open = true;
  args.session = "work";
  EXPECT_EQ(printed([&] { arms::run_open(*pair.client, args); }), "{\n  \"document\": \"d3\"\n}\n");
  EXPECT_EQ(pair.received(), "{\"id\":\"1\",\"method\":\"document.open\",\"params\":{\"path\":\"" +
                                 (dir_ / "new.mmd").string() +
                                 "\",\"session\":\"work\",\"title\":null,\"format\":null,\"kind\":null,\"scaffold\":true}}\n");
}

TEST_F(InHome, OpenOfAPathThatDoesNotRenderSendsOnlyTheCheck) {
  Pair pair;
  const std::string path = (dir_ / "flow.mmd").string();
  // Answers the check with `ok` false. The arm has to stop there, so no answer for `document.open`
  // is queued.
  pair.answer("{\"id\":\"1\",\"result\":{\"ok\":false,\"path\":\"" + path +
              "\",\"format\":\"mermaid\",\"checked_by\":\"mermaid\",\"diagnostics\":[{\"severity\":\"error\","
              "\"message\":\"broken\",\"line\":2}]}}\n");
  OpenArgs args;
  args.path = "flow.mmd";
  // Keeps the error beyond the try block, so the test can look at both the refusal and what was
  // sent. If the arm throws nothing, this stays empty and the ASSERT below fails.
  std::optional<Error> refused;
  try {
    arms::run_open(*pair.client, args);
  } catch (const Error& error) {
    refused = error;
  }
  // Tests that there is an error and that it carries JSON before either is dereferenced below.
  ASSERT_TRUE(refused && refused->json());
  const auto& object = refused->json()->as_object();
  EXPECT_EQ(object.at("code"), "does_not_render");
  // Assembled from the path, the line and the message of the diagnostic, `flow.mmd`, 2 and
  // `broken`, followed by the advice. The report itself travels along unchanged under `report`.
  EXPECT_EQ(object.at("message"), json::value(path + ":2: broken. Fix it and open again, or pass --force to show it anyway"));
  EXPECT_EQ(object.at("report").at("diagnostics").at(0).at("message"), "broken");
  EXPECT_EQ(pair.received(), "{\"id\":\"1\",\"method\":\"diagram.validate\",\"params\":{\"path\":\"" + path +
                                 "\",\"format\":null}}\n");
}

TEST(Attach, InfoPairsSortedTheLastOfAKeyWinning) {
  // With HERDR_ENV set, the pane id stands in for the agent that was not given and the transport
  // is `herdr`. The session variable is cleared so that `agent_info` has no `session` member,
  // whatever the environment of the test run holds.
  ScopedEnv herdr("HERDR_ENV", "1");
  ScopedEnv pane("HERDR_PANE_ID", "w1:p7");
  ScopedEnv session("CLAUDE_CODE_SESSION_ID", nullptr);
  zenip::testing::QuietCaller quiet;
  Pair pair;
  pair.answer("{\"id\":\"1\",\"result\":{}}\n");
  AttachArgs args;
  args.session = "work";
  args.kind = {"comment_added"};
  args.model = "opus";
  // `a=1=2` is accepted in spite of its second equals sign, then replaced by the later `a=3`. The
  // pairs go out sorted by key, so `a` comes before `z` although it was typed after it.
  args.info = {"z=1", "a=1=2", "a=3"};
  // The returned text is ignored; `printed` only keeps the arm's output out of the test log.
  printed([&] { arms::run_attach(*pair.client, args); });
  EXPECT_EQ(pair.received(),
            "{\"id\":\"1\",\"method\":\"session.attach\",\"params\":{\"target\":\"work\",\"agent\":\"w1:p7\","
            "\"transport\":\"herdr\",\"kinds\":[\"comment_added\"],\"agent_info\":{\"model\":\"opus\"," +
                quiet.cwd_member() + ",\"pane\":\"w1:p7\","
            "\"extra\":{\"a\":\"3\",\"z\":\"1\"}},\"name\":null,\"parent\":null,\"thread\":null,\"task\":null}}\n");
}

TEST(Attach, OutsideHerdrWithoutAgentFailsBeforeSending) {
  ScopedEnv herdr("HERDR_ENV", nullptr);
  Pair pair;
  EXPECT_EQ(failure([&] { arms::run_attach(*pair.client, AttachArgs{}); }),
            "not running inside herdr, so there is nothing to push to. Pass --agent explicitly, or use `zenip wait` "
            "instead");
  // An agent is given this time, so the arm gets past the first refusal and stops at the malformed
  // pair.
  AttachArgs bad;
  bad.agent = "w1:p2";
  bad.info = {"novalue"};
  EXPECT_EQ(failure([&] { arms::run_attach(*pair.client, bad); }), "--info expects `key=value`, got `novalue`");
  // Checked once after both failures: neither of them wrote anything to the socket.
  EXPECT_EQ(pair.received(), "");
}

TEST(Detach, SendsTheCallerAsAgent) {
  ScopedEnv herdr("HERDR_ENV", nullptr);
  ScopedEnv session("CLAUDE_CODE_SESSION_ID", "s-1");
  zenip::testing::QuietCaller quiet;
  Pair pair;
  // A null result is a valid answer and is printed as `null`.
  pair.answer("{\"id\":\"1\",\"result\":null}\n");
  EXPECT_EQ(printed([&] { arms::run_detach(*pair.client, Detach{std::nullopt, "helper"}); }), "null\n");
  // Here `agent` is an object describing the caller, whereas `session.attach` sends a string. The
  // target that was not given goes as null.
  EXPECT_EQ(pair.received(), "{\"id\":\"1\",\"method\":\"session.detach\",\"params\":{\"target\":null,\"name\":\"helper\","
                             "\"agent\":{" + quiet.cwd_member() + ",\"session\":\"s-1\"}}}\n");
}

// The arms that fill the records the server reads send the members their command lists,
// in its order, an option not given as null.
TEST(RecordArms, TaskCommandsSendTheirMembersInOrder) {
  ScopedEnv herdr("HERDR_ENV", nullptr);
  ScopedEnv session("CLAUDE_CODE_SESSION_ID", "s-1");
  zenip::testing::QuietCaller quiet;
  Pair pair;
  // One client serves three arms in a row, so the request ids run on from 1 to 3 across the calls.
  pair.answer("{\"id\":\"1\",\"result\":{\"page\":\"plan\",\"progress\":1,\"checklists\":[]}}\n"
              "{\"id\":\"2\",\"result\":{\"id\":\"plan\"}}\n"
              "{\"id\":\"3\",\"result\":{\"id\":\"d1\",\"book\":{\"pages\":[]}}}\n");
  // Uncheck has no method of its own: it sends `task.check` with `done` false. Of the answer only
  // `page` is printed; `progress` and `checklists` are left out.
  EXPECT_EQ(printed([&] { arms::run_task(*pair.client, task::Uncheck{"d1", "plan", {"plan/3", "plan/4"}}); }),
            "{\n  \"page\": \"plan\"\n}\n");
  // Listing picks its method by the page: with one it asks `page.get`, without one `document.get`,
  // which names the document as `target`.
  printed([&] { arms::run_task(*pair.client, task::List{"d1", "plan"}); });
  printed([&] { arms::run_task(*pair.client, task::List{"d1", std::nullopt}); });
  EXPECT_EQ(pair.received(),
            "{\"id\":\"1\",\"method\":\"task.check\",\"params\":{\"document\":\"d1\",\"page\":\"plan\","
            "\"keys\":[\"plan/3\",\"plan/4\"],\"done\":false,\"caller\":{\"session\":\"s-1\"}}}\n"
            "{\"id\":\"2\",\"method\":\"page.get\",\"params\":{\"document\":\"d1\",\"page\":\"plan\"}}\n"
            "{\"id\":\"3\",\"method\":\"document.get\",\"params\":{\"target\":\"d1\"}}\n");
}

TEST(RecordArms, HttpNamesAConversationOrAFileAndSendAddsItsSwitches) {
  ScopedEnv herdr("HERDR_ENV", nullptr);
  ScopedEnv session("CLAUDE_CODE_SESSION_ID", "s-1");
  zenip::testing::QuietCaller quiet;
  // Gives Run a file to name by its relative path.
  testing::write_text(std::filesystem::current_path() / "api.http", "GET http://127.0.0.1/\n");
  const std::string agent = "\"agent\":{" + quiet.cwd_member() + ",\"session\":\"s-1\"}";
  Pair pair;
  pair.answer("{\"id\":\"1\",\"result\":{}}\n{\"id\":\"2\",\"result\":{}}\n{\"id\":\"3\",\"result\":{}}\n");
  // Only Send has the `set` and `off` lists; they follow the members it shares with Run and Last.
  printed([&] { arms::run_http(*pair.client, http::Send{{"c461", "r12", std::nullopt}, {"a=1"}, {"b"}, "dev"}); });
  printed([&] { arms::run_http(*pair.client, http::Run{{"api.http", std::nullopt, std::nullopt}, std::nullopt}); });
  printed([&] { arms::run_http(*pair.client, http::Last{{"c461", "r12", std::nullopt}}); });
  // A conversation without its message names no requests: refused, nothing sent.
  for (const HttpCommand& alone : {HttpCommand{http::Send{{"c461", std::nullopt, std::nullopt}, {}, {}, std::nullopt}},
                                   HttpCommand{http::Run{{"c461", std::nullopt, std::nullopt}, std::nullopt}},
                                   HttpCommand{http::Last{{"c461", std::nullopt, std::nullopt}}}}) {
    EXPECT_EQ(failure([&] { arms::run_http(*pair.client, alone); }),
              "name the message of c461 that holds the requests");
  }
  const std::string file = (std::filesystem::current_path() / "api.http").string();
  // A request names its source in one of two ways: `thread` and `message` for a conversation, or
  // an absolute `path` for a file. The members of the other way are absent, not null, while
  // `request` and `env` are sent as null when not given.
  EXPECT_EQ(pair.received(),
            "{\"id\":\"1\",\"method\":\"http.cli\",\"params\":{\"action\":\"send\",\"thread\":\"c461\","
            "\"message\":\"r12\",\"request\":null,\"env\":\"dev\"," + agent + ",\"set\":[\"a=1\"],\"off\":[\"b\"]}}\n"
            "{\"id\":\"2\",\"method\":\"http.cli\",\"params\":{\"action\":\"run\",\"path\":\"" + file +
                "\",\"request\":null,\"env\":null," + agent + "}}\n"
            "{\"id\":\"3\",\"method\":\"http.cli\",\"params\":{\"action\":\"last\",\"thread\":\"c461\","
            "\"message\":\"r12\",\"request\":null,\"env\":null," + agent + "}}\n");
}

TEST(RecordArms, PluginListNamesABookByItsAbsolutePathOrAsGiven) {
  zenip::testing::QuietCaller quiet;
  // Makes `book` an existing name, so it is sent as an absolute path; `d7` below has the form of a
  // document id and is sent as given. The call does not fail if the folder is already there.
  std::filesystem::create_directories("book");
  const std::string book = (std::filesystem::current_path() / "book").string();
  EXPECT_EQ(json::to_compact(arms::plugin_list_params(plugin::List{std::nullopt})), R"({"document":null})");
  EXPECT_EQ(json::to_compact(arms::plugin_list_params(plugin::List{"book"})), R"({"document":")" + book + R"("})");
  EXPECT_EQ(json::to_compact(arms::plugin_list_params(plugin::List{"d7"})), R"({"document":"d7"})");
}

// A key none of the records writes goes as null; the first record that writes a key gives it.
TEST(RecordArms, MembersInOrderTakesTheFirstRecordThatWritesAKey) {
  const json::value first = json::parse(R"({"a":1,"b":2})");
  const json::value second = json::parse(R"({"b":3,"c":4})");
  // The list of keys sets the order. `c` is found only in the second record; `b` is in both, and
  // the first gives 2; `z` is in neither.
  EXPECT_EQ(json::to_compact(arms::members_in_order({"c", "b", "z", "a"}, {first, second})),
            R"({"c":4,"b":2,"z":null,"a":1})");
  // Keys outside the list are dropped: the record has `a` and `b`, yet nothing is written.
  EXPECT_EQ(json::to_compact(arms::members_in_order({}, {first})), "{}");
}

TEST(DocumentSourceArm, PrintsTheSourceWithoutANewline) {
  Pair pair;
  // The escaped line break in the answer becomes a real one in the output. Nothing is added at the
  // end, so the output can be saved to a file as the exact source.
  pair.answer("{\"id\":\"1\",\"result\":{\"id\":\"d4\",\"source\":\"graph TD\\nA-->B\"}}\n");
  EXPECT_EQ(printed([&] { arms::run_document(*pair.client, document::Source{"d4"}); }), "graph TD\nA-->B");
}

}  // namespace
}  // namespace zenip::cli
