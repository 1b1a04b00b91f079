// The OpenCode plugin's `permission-ask` writes its request in the server's own words:
// the real `zenip hook permission-ask` sends it as given, only the caller its own and a
// key added when the request brought none. A stand-in server on loopback records the
// request line it gets and decides at once.
#include <gtest/gtest.h>

#include "client/socket_path.hpp"
#include "hook/hook_run.hpp"
#include "support/socket_stand_in.hpp"

namespace zenip::testing {
namespace {

// The decision the stand-in answers every request with.
json::value allowed_once() {
  return json::parse(R"({"handled":true,"request":{"decision":{"option":"once","behavior":"allow","by":"human"}}})");
}

TEST(PermissionAskRequest, TheRequestGoesAsGivenWithOnlyTheCallerAndAMissingKeyAdded) {
  struct Case {
    const char* name;
    const char* input;
    // The request sent, without its `caller` (the hook's own) and, when `key_added`,
    // without the key the hook made.
    const char* sent;
    bool key_added;
  };
  const std::vector<Case> cases{
      {"no agent_id, no key", R"({"tool":"bash","input":{"command":"ls"}})",
       R"({"tool":"bash","input":{"command":"ls"}})", true},
      {"its own key and a caller of its own",
       R"({"caller":{"pane":"w9:p9"},"tool":"bash","key":"opencode-7","session_id":"oc-1"})",
       R"({"tool":"bash","key":"opencode-7","session_id":"oc-1"})", false},
      {"a key that is null, and keys the hook does not know",
       R"({"tool":"edit","key":null,"agent_id":"sub-2","later":{"x":1}})",
       R"({"tool":"edit","key":null,"agent_id":"sub-2","later":{"x":1}})", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir home;
    const ScopedEnv in_home("ZENIP_HOME", home.path().string());
    SocketStandIn server(client::socket_path(), "tk-1", allowed_once());
    HookRun run = run_hook(home.path(), "permission-ask", c.input);
    EXPECT_EQ(run.out, R"({"option":"once","behavior":"allow","message":null})"
                       "\n");
    const auto lines = server.received();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "tk-1");
    json::value request = json::parse(lines[1]);
    EXPECT_EQ(request.at("method"), "permission.ask");
    const json::object& params = request.at("params").as_object();
    EXPECT_EQ(params.at("caller").at("pane"), "w1:p7") << json::to_compact(params);
    if (c.key_added) {
      ASSERT_TRUE(params.contains("key")) << json::to_compact(params);
      EXPECT_TRUE(params.at("key").is_string());
    }
    // The rest, in the order it was sent.
    json::object sent;
    for (const auto& member : params) {
      if (member.key() != "caller" && !(c.key_added && member.key() == "key")) sent[member.key()] = member.value();
    }
    EXPECT_EQ(json::to_compact(sent), c.sent);
  }
}

}  // namespace
}  // namespace zenip::testing
