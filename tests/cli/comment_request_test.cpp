// What the real `zenip comment add` and `comment reply` send: a stand-in server behind
// the home's socket keeps the one request, whose parameters must be exactly the keys
// the server's callers agree on, in their order.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/json.hpp"
#include "core/process.hpp"
#include "support/json_keys.hpp"
#include "support/scoped.hpp"
#include "support/socket_stand_in.hpp"

namespace zenip::testing {
namespace {

namespace stdfs = std::filesystem;

json::value sent_params(const std::vector<std::string>& args) {
  TempDir dir;
  SocketStandIn server(dir / "home" / "zenip.sock", std::string(64, 'a'), json::object{{"id", "c1"}});
  process::Command command;
  command.argv = {ZENIP_BINARY};
  command.argv.insert(command.argv.end(), args.begin(), args.end());
  command.env["ZENIP_HOME"] = (dir / "home").string();
  command.env["ZENIP_NO_BROWSER"] = "1";
  command.env["ZENIP_NO_DESKTOP"] = "1";
  command.cwd = dir.path();
  command.timeout = std::chrono::seconds(120);  // a guard against a hang, not a measure
  process::Result result = process::run(command);
  EXPECT_EQ(result.exit_code.value_or(-1), 0) << result.stderr_text;
  std::vector<std::string> lines = server.received();
  if (lines.size() != 2) {
    ADD_FAILURE() << "no request came: " << result.stderr_text;
    return json::object{};
  }
  json::value request = json::parse(lines[1]);
  EXPECT_EQ(request.at("method"), json::value(args[0] + "." + args[1]));
  return request.at("params");
}

TEST(CommentRequests, SendOnlyTheirKeysInTheirOrder) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> keys;
  };
  const Case cases[] = {
      {{"comment", "add", "d1", "hi"},
       {"document", "body", "page", "pages", "refs", "diagram", "attachments", "anchor", "file", "root", "excerpt",
        "author", "agent", "to", "reply_to", "suggestions", "embeds", "as"}},
      {{"comment", "reply", "c1", "hi"},
       {"comment", "body", "working", "waiting", "waiting_for", "until", "within", "attachments", "page", "diagram",
        "anchor", "at", "regions", "refs", "file", "root", "excerpt", "author", "agent", "to", "reply_to",
        "suggestions", "embeds", "as"}},
  };
  for (const auto& c : cases) {
    const json::value params = sent_params(c.args);
    EXPECT_EQ(test::keys_of(params), c.keys) << json::to_compact(params);
    EXPECT_EQ(params.at("body"), json::value("hi"));
  }
}

}  // namespace
}  // namespace zenip::testing
