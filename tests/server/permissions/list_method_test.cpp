// `permission.list` through a real server: a session it cannot find, however it looked
// for one, is a thing not found, named in the answer.
#include <gtest/gtest.h>

#include "support/conversation_server.hpp"

namespace zenip::testing {
namespace {

TEST(PermissionList, ASessionItCannotFindIsNotFound) {
  ConversationServer server;
  server.call("session.create", json::object{{"name", "other"}});
  struct Case {
    const char* name;
    std::function<void()> before;
    json::value params;
    const char* message;
  };
  const std::vector<Case> cases{
      {"an unknown session", {}, json::object{{"session", "ghost"}}, "unknown session `ghost`"},
      {"several live", {}, json::object{}, "name the session, there are several live: work, other"},
      {"none live",
       [&] {
         server.call("session.close", json::object{{"target", "work"}});
         server.call("session.close", json::object{{"target", "other"}});
       },
       json::object{}, "there is no live session to attach to"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.before) c.before();
    json::object error = server.error("permission.list", c.params);
    EXPECT_EQ(error.at("code"), "not_found");
    EXPECT_EQ(error.at("message"), c.message);
  }
  // A session it finds still lists its requests.
  EXPECT_EQ(json::to_compact(server.call("permission.list", json::object{{"session", "work"}})),
            R"({"permissions":[]})");
}

}  // namespace
}  // namespace zenip::testing
