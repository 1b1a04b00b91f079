// The answers the hooks read where the server writes null rather than leaving a key
// out: a place without a conversation, a withdrawal of a request nobody filed, a
// questions block that names nothing. The hooks and the pages tell "none" from these
// nulls, so each answer is held to its exact text.
#include <gtest/gtest.h>

#include "hook/hook_run.hpp"

namespace zenip::testing {
namespace {

TEST(NullAnswers, EachAnswerWritesNullWhereItHasNoValue) {
  ConversationServer server;
  add_lead_agent(server);
  struct Case {
    const char* method;
    const char* params;
    const char* answer;
  };
  const Case cases[] = {
      {"questions.place", R"j({"caller":{"pane":"w1:p7"}})j", R"j({"handled":true,"place":{"session":"work","name":"lead","lead":true,"subagent":false,"thread":"c1","title":null,"document":"d1"}})j"},
      {"permission.withdraw", R"j({"key":"never-filed"})j", R"j({"request":null})j"},
      {"questions.read", R"j({"body":"```questions\nquestions: []\n```\n"})j", R"j({"blocks":[{"source":"questions: []","data":{"id":null,"answered":null,"closed":null,"closed_reason":null,"questions":[],"draft":null}}]})j"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(json::to_compact(server.call(c.method, json::parse(c.params))), c.answer) << c.method;
  }
}

}  // namespace
}  // namespace zenip::testing
