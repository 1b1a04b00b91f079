// The runner's pure parts: parameter objects in their key order and the shaping of
// answers before they are printed.
#include <gtest/gtest.h>

#include "support/caller_env.hpp"

#include "cli/arms.hpp"
#include "cli/runner.hpp"
#include "support/scoped.hpp"
#include "support/call_texts.hpp"

namespace zenip::cli {
namespace {

using testing::ScopedEnv;

using zenip::testing::compact;

TEST(StatusText, TenLinesWithValuesFromColumnSixteen) {
  // Sets the prefix that is shortened: the socket path below lies under this folder and is printed
  // with `~` in its place.
  ScopedEnv home("HOME", "/users/ann");
  model::StatusResult status;
  status.version = "0.7.1";
  status.pid = 4242;
  status.url = "http://studio.local:4488";
  status.local_url = "http://127.0.0.1:4488";
  status.socket = "/users/ann/.config/zenip/zenip.sock";
  status.sessions = 2;
  status.documents = 3;
  status.open_comments = 14;
  status.listeners = 1;
  status.notifiers = 5;
  status.cursor = 1234567;
  // Labels are padded so that values start in column 16. `open comments` is one character too long
  // for that, so its value starts in column 17. The `attached` line shows `notifiers`, not
  // `listeners`.
  EXPECT_EQ(status_text(status),
            "zenip 0.7.1  pid 4242\n"
            "  url          http://studio.local:4488\n"
            "  listens on   http://127.0.0.1:4488\n"
            "  socket       ~/.config/zenip/zenip.sock\n"
            "  sessions     2\n"
            "  documents    3\n"
            "  open comments 14\n"
            "  listeners    1\n"
            "  attached     5\n"
            "  cursor       1234567\n");
}

TEST(StatusText, NoListensOnLineWhenTheLocalUrlIsTheUrlOrEmpty) {
  ScopedEnv home("HOME", "/users/bob");
  model::StatusResult status;
  status.version = "0.7.1";
  status.url = "http://127.0.0.1:4488";
  // The second address would only repeat the first, so its line is left out.
  status.local_url = status.url;
  status.socket = "/users/ann/zenip.sock";  // not under HOME: unchanged
  std::string text = status_text(status);
  EXPECT_EQ(text.find("listens on"), std::string::npos);
  EXPECT_NE(text.find("  socket       /users/ann/zenip.sock\n"), std::string::npos);
  // Nine line breaks are the usual ten lines less the `listens on` one, so no blank line stays in
  // its place.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 9);
  status.local_url = "";
  EXPECT_EQ(status_text(status).find("listens on"), std::string::npos);
}

// `ui` sends its two names, null when absent, and opens only an answer's string `url`.
TEST(UiArm, ParametersAndTheAddressToOpen) {
  UiArgs args;
  EXPECT_EQ(compact(arms::ui_params(args)), R"({"session":null,"document":null})");
  args.document = "d3";
  EXPECT_EQ(compact(arms::ui_params(args)), R"({"session":null,"document":"d3"})");
  // Only a string under `url` is returned. A missing member, a number or an answer that is no
  // object gives an empty string and no exception.
  EXPECT_EQ(arms::answer_url(json::object{{"url", "http://127.0.0.1:4488/d/d3"}}), "http://127.0.0.1:4488/d/d3");
  EXPECT_EQ(arms::answer_url(json::object{}), "");
  EXPECT_EQ(arms::answer_url(json::object{{"url", 4}}), "");
  EXPECT_EQ(arms::answer_url(nullptr), "");
}

TEST(WaitParams, OptionsLeftOutAreStillSent) {
  ScopedEnv herdr("HERDR_ENV", nullptr);
  // The defaults: a timeout of 600000 ms, which is ten minutes, an empty list of kinds instead of
  // null, and announcing switched on.
  EXPECT_EQ(compact(arms::wait_params(WaitArgs{})),
            "{\"session\":null,\"document\":null,\"since\":null,\"kinds\":[],\"timeout_ms\":600000,\"announce\":true}");
  WaitArgs args;
  args.session = "work";
  args.since = 17;
  args.kind = {"comment_added", "reply_added"};
  args.timeout = 1000;
  // The option is negative but the parameter positive, so this arrives as `announce` false.
  args.no_announce = true;
  EXPECT_EQ(compact(arms::wait_params(args)),
            "{\"session\":\"work\",\"document\":null,\"since\":17,\"kinds\":[\"comment_added\",\"reply_added\"],"
            "\"timeout_ms\":1000,\"announce\":false}");
}

TEST(ConfigParams, TheValueRuleAndTheCaller) {
  ScopedEnv herdr("HERDR_ENV", "1");
  ScopedEnv pane("HERDR_PANE_ID", "w1:p7");
  ScopedEnv session("CLAUDE_CODE_SESSION_ID", nullptr);
  zenip::testing::QuietCaller quiet;
  // With the session variable cleared and HERDR_ENV set, the caller is the working folder and the
  // pane.
  const std::string caller = "{" + quiet.cwd_member() + ",\"pane\":\"w1:p7\"}";
  struct Case {
    std::vector<std::string> words;
    std::string value;
  };
  // The number of words decides the type, not what they look like. One word stays a string, so
  // `4488` and `true` do not become a number or a boolean; no words give an empty string; two or
  // more give an array.
  const Case cases[] = {
      {{"4488"}, "\"4488\""},
      {{"true"}, "\"true\""},
      {{}, "\"\""},
      {{"claude", "-p"}, "[\"claude\",\"-p\"]"},
  };
  for (const auto& c : cases) {
    ConfigCommand set = config::Set{"server.port", c.words};
    EXPECT_EQ(arms::config_method(set), "config.set");
    EXPECT_EQ(compact(arms::config_params(set)),
              "{\"key\":\"server.port\",\"value\":" + c.value + ",\"caller\":" + caller + "}");
  }
  EXPECT_EQ(compact(arms::config_params(config::Unset{"server.port"})),
            "{\"key\":\"server.port\",\"caller\":" + caller + "}");
  // Reading names no caller; only Set and Unset, which change a value, carry one. List and Agents
  // have no parameters at all.
  EXPECT_EQ(compact(arms::config_params(config::Get{"server.port"})), "{\"key\":\"server.port\"}");
  EXPECT_TRUE(arms::config_params(config::List{}).is_null());
  EXPECT_TRUE(arms::config_params(config::Agents{}).is_null());
  EXPECT_EQ(arms::config_method(config::Agents{}), "config.agents");
}

TEST(ConfigParams, PaneOnlyInsideHerdr) {
  ScopedEnv herdr("HERDR_ENV", nullptr);
  // The pane id is present but ignored, because HERDR_ENV is what tells that the caller runs
  // inside herdr.
  ScopedEnv pane("HERDR_PANE_ID", "w1:p7");
  ScopedEnv session("CLAUDE_CODE_SESSION_ID", "abc");
  zenip::testing::QuietCaller quiet;
  EXPECT_EQ(compact(arms::config_params(config::Unset{"k"})),
            "{\"key\":\"k\",\"caller\":{" + quiet.cwd_member() + ",\"session\":\"abc\"}}");
}

TEST(SessionParams, MethodsAndKeyOrder) {
  testing::TempDir dir;
  // Without a folder given, Create sends the current one, so the test has to move. Both texts are
  // built before the old folder is restored, and compared after it, so that no later test starts
  // in the temporary folder.
  std::filesystem::path old = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  std::string created = compact(arms::session_params(session::Create{}));
  // The given folder need not exist: `../other/./x/..` folds to `other` beside the temporary
  // folder.
  std::string other = compact(arms::session_params(session::Create{"s", Path("../other/./x/.."), "look"}));
  std::filesystem::current_path(old);
  EXPECT_EQ(created, "{\"name\":null,\"cwd\":\"" + dir.path().string() + "\",\"brief\":null}");
  EXPECT_EQ(other, "{\"name\":\"s\",\"cwd\":\"" + (dir.path().parent_path() / "other").string() +
                       "\",\"brief\":\"look\"}");
  EXPECT_EQ(compact(arms::session_params(session::List{})), "{\"include_closed\":false}");
  // A title left out is sent as null, not omitted.
  EXPECT_EQ(compact(arms::session_params(session::Title{"s3", std::nullopt})), "{\"target\":\"s3\",\"title\":null}");
  EXPECT_EQ(compact(arms::session_params(session::Brief{"s3", "b"})), "{\"target\":\"s3\",\"brief\":\"b\"}");
  // Show has no method of its own name; it asks `session.get`.
  EXPECT_EQ(arms::session_method(session::Show{"s3"}), "session.get");
  EXPECT_EQ(arms::session_method(session::Close{"s3"}), "session.close");
}

TEST(DocumentParams, MethodsAndKeyOrder) {
  EXPECT_EQ(compact(arms::document_params(document::List{})), "{\"session\":null,\"include_closed\":false}");
  EXPECT_EQ(compact(arms::document_params(document::Source{"d4"})), "{\"target\":\"d4\"}");
  EXPECT_EQ(arms::document_method(document::Show{"d4"}), "document.get");
  // Source and Show send the same request; they differ only in what is printed from the answer.
  EXPECT_EQ(arms::document_method(document::Source{"d4"}), "document.get");
  EXPECT_EQ(arms::document_method(document::Close{"d4"}), "document.close");
  EXPECT_EQ(arms::document_method(document::List{}), "document.list");
}

TEST(DocumentShow, ArchivedPagesAreDroppedFromABookOnly) {
  // `archived` is removed from inside the `book` object, and the other members keep their order.
  // The diagram below has a null `book`, so its own top-level `archived` stays.
  json::value book = json::parse(R"({"id":"d1","book":{"title":"T","archived":[1],"pages":[]},"path":"/b"})");
  arms::drop_archived(book);
  EXPECT_EQ(compact(book), R"({"id":"d1","book":{"title":"T","pages":[]},"path":"/b"})");
  json::value diagram = json::parse(R"({"id":"d2","archived":true,"book":null})");
  arms::drop_archived(diagram);
  EXPECT_EQ(compact(diagram), R"({"id":"d2","archived":true,"book":null})");
}

TEST(DocumentSource, TheSourceAsItIsOrNothing) {
  // The text comes back with its line break decoded. A missing `source`, or one that is not a
  // string, gives an empty text.
  EXPECT_EQ(arms::source_text(json::parse(R"({"source":"graph TD\nA-->B"})")), "graph TD\nA-->B");
  EXPECT_EQ(arms::source_text(json::parse(R"({"id":"d4"})")), "");
  EXPECT_EQ(arms::source_text(json::parse(R"({"source":7})")), "");
}

}  // namespace
}  // namespace zenip::cli
