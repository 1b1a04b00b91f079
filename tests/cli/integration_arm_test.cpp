// `zenip integration list|check|enable|disable`: the method and parameter object each
// sends (keys in order, the last value of a step wins at its first place), the input
// that has no "=", and the commands reaching a real server.
#include <gtest/gtest.h>

#include <functional>

#include "agent/identity.hpp"
#include "cli/arms.hpp"
#include "core/error.hpp"
#include "core/process.hpp"
#include "core/record.hpp"
#include "support/server_harness.hpp"
#include "support/eventually.hpp"
#include "support/scoped.hpp"

namespace zenip::cli {
namespace {

using ::zenip::testing::ScopedEnv;

// Returns the message of the `Error` that the step throws. A step that throws nothing gives "(no
// error)", so a failed comparison says so plainly; other exception types pass through and fail the
// test.
std::string integration_error_of(const std::function<void()>& step) {
  try {
    step();
  } catch (const Error& error) {
    return error.message();
  }
  return "(no error)";
}

TEST(IntegrationArm, EachCommandSendsItsMethodAndKeysInOrder) {
  // These three variables decide the `caller` object that `enable` sends. With the pane ignored,
  // what remains is `{"session":"s1"}`, whatever terminal the tests run in.
  ScopedEnv pane("HERDR_PANE_ID", "p7");
  ScopedEnv herdr("HERDR_ENV", nullptr);  // a pane without herdr running it is no caller's pane
  ScopedEnv session("CLAUDE_CODE_SESSION_ID", "s1");
  struct Case {
    IntegrationCommand command;
    std::string method;
    std::string params;
  };
  // An input is split at its first "=": "a=b=c" gives key "a" with "b=c", "x=" an empty value and
  // "=v" an empty key. With "site=a" and "site=b" the later value stays, in the earlier place. No
  // inputs give an empty object, not null. `enable` alone carries the caller.
  const std::vector<Case> cases = {
      {integration::List{}, "integration.list", "null"},
      {integration::Check{"jira", {"site=a", "site=b", "x="}}, "integration.check",
       R"({"id":"jira","inputs":{"site":"b","x":""}})"},
      {integration::Check{"jira", {"a=b=c", "=v"}}, "integration.check", R"({"id":"jira","inputs":{"a":"b=c","":"v"}})"},
      {integration::Check{"github", {}}, "integration.check", R"({"id":"github","inputs":{}})"},
      {integration::Enable{"slack", {}, {}}, "integration.enable",
       R"({"id":"slack","features":[],"inputs":{},"caller":{"session":"s1"}})"},
      {integration::Enable{"github", {"chips", "pull-requests"}, {"token=t"}}, "integration.enable",
       R"({"id":"github","features":["chips","pull-requests"],"inputs":{"token":"t"},"caller":{"session":"s1"}})"},
      {integration::Disable{"slack"}, "integration.disable", R"({"id":"slack"})"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(arms::integration_method(c.command), c.method);
    // Compared as text, so a changed key order fails even though the objects would be equal as
    // JSON.
    EXPECT_EQ(json::to_compact(arms::integration_params(c.command)), c.params);
  }
}

// Building the parameters is what throws, so one bad input among good ones stops the whole command
// with no request made.
TEST(IntegrationArm, AnInputWithoutEqualsFailsBeforeSending) {
  // The text in double quotes, with a quoted string's escapes.
  EXPECT_EQ(integration_error_of([] { arms::integration_params(integration::Check{"jira", {"site=a", "a"}}); }),
            "--input takes STEP=VALUE, not \"a\"");
  EXPECT_EQ(integration_error_of([] { arms::integration_params(integration::Enable{"jira", {}, {"nope"}}); }),
            "--input takes STEP=VALUE, not \"nope\"");
  // Quotes and backslashes in the input are escaped in the message: a trailing single backslash
  // comes out as two.
  EXPECT_EQ(integration_error_of([] { arms::integration_params(integration::Check{"jira", {"say \"hi\"\\"}}); }),
            R"(--input takes STEP=VALUE, not "say \"hi\"\\")");
}

TEST(IntegrationArm, TheCommandsReachTheServer) {
  // The server the commands start in the background must end well (server_harness).
  ::zenip::testing::adopt_background_servers();
  ::zenip::testing::TempDir home;
  // Runs the built program as a user would, with its home, runtime and working folders inside the
  // temporary folder. That keeps the user's own server and settings out of the test.
  auto zenip = [&](std::vector<std::string> args) {
    process::Command command;
    command.argv = {ZENIP_BINARY};
    command.argv.insert(command.argv.end(), args.begin(), args.end());
    command.env["ZENIP_HOME"] = (home / "zenip").string();
    command.env["HOME"] = home.path().string();
    command.env["ZENIP_PORT"] = "0";
    command.env["ZENIP_NO_BROWSER"] = "1";
    command.env["XDG_RUNTIME_DIR"] = (home / "run").string();
    command.cwd = home.path();
    // A command that hangs ends after a minute instead of blocking the whole test run.
    command.timeout = std::chrono::seconds(60);
    return process::run(command);
  };
  // The line itself parses, so the exit status is 1 from the arm and not 2 from a usage error.
  auto refused = zenip({"integration", "check", "jira", "--input", "site"});
  EXPECT_EQ(refused.exit_code, 1);
  // The message is wrapped in JSON, so the quotes it already has around `site` are escaped once
  // more.
  EXPECT_EQ(refused.stderr_text, R"({"error":{"code":"error","message":"--input takes STEP=VALUE, not \"site\""}})" "\n");

  auto list = zenip({"integration", "list"});
  EXPECT_EQ(list.exit_code, 0) << list.stderr_text;
  EXPECT_EQ(list.stderr_text.find("not part of this build"), std::string::npos);
  json::value answer = json::parse_or_null(list.stdout_text);
  EXPECT_FALSE(answer.is_null()) << list.stdout_text;
  // The line break after the first bracket shows that the answer is printed indented, not compact.
  EXPECT_TRUE(list.stdout_text.starts_with("{\n") || list.stdout_text.starts_with("[\n")) << list.stdout_text;

  auto unknown = zenip({"integration", "disable", "no-such-thing"});
  EXPECT_EQ(unknown.exit_code, 1);
  EXPECT_EQ(unknown.stderr_text.find("not part of this build"), std::string::npos) << unknown.stderr_text;
  ::zenip::testing::stop_background_server(home / "zenip", [&] { zenip({"server", "stop"}); });
  // Wait until the server is really gone, because the temporary folder it works in is deleted when
  // the test ends.
  zenip::testing::eventually([&] { return zenip({"server", "status"}).stdout_text == "zenip server: not running\n"; });
}

}  // namespace
}  // namespace zenip::cli
