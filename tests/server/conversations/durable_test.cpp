// What a real server answered survives its crash: a human's comment answered as taken,
// the server killed with SIGKILL at once (well inside the store's save period), and
// started again. The comment is there, the next comment gets a new id, and the event
// numbers go on from where they stood.
#include <gtest/gtest.h>

#include <string>

#include "support/conversation_server.hpp"

namespace zenip::testing {
namespace {

std::string durable_text(const json::value& value, std::string_view key) {
  return std::string(value.as_object().at(key).as_string());
}

std::uint64_t durable_cursor(ConversationServer& server) {
  auto answer = server.call("events.wait", json::object{{"since", 0}, {"timeout_ms", 0}});
  return answer.as_object().at("cursor").to_number<std::uint64_t>();
}

TEST(DurableAnswers, ACommentAnsweredSurvivesAKillAndNoIdOrCursorComesAgain) {
  // A save period far longer than the test: only the journal can keep the comment.
  ConversationServer server("conversations/book", {{"ZENIP_SAVE_EVERY_MS", "600000"}});
  auto added = server.call("comment.add", json::object{{"document", "d1"}, {"body", "Keep my words"}, {"author", "user"}});
  const std::string id = durable_text(added, "id");
  const std::uint64_t cursor = durable_cursor(server);

  server.crash_and_start();

  auto listed = server.call("comment.list", json::object{{"document", "d1"}});
  const std::string listed_text = json::to_compact(listed);
  EXPECT_NE(listed_text.find("Keep my words"), std::string::npos) << listed_text;
  EXPECT_EQ(durable_cursor(server), cursor);
  auto next = server.call("comment.add", json::object{{"document", "d1"}, {"body", "And these"}, {"author", "user"}});
  EXPECT_NE(durable_text(next, "id"), id);
  EXPECT_GT(durable_cursor(server), cursor);
}

TEST(DurableAnswers, AnAgentWhoseCursorIsAheadOfTheServersCatchesUpAtOnce) {
  ConversationServer server;
  const std::uint64_t cursor = durable_cursor(server);
  // As after a store brought back from a backup: the caller holds a later cursor.
  auto answer = server.call("events.wait", json::object{{"since", cursor + 1000}, {"timeout_ms", 60000}});
  EXPECT_EQ(answer.as_object().at("cursor").to_number<std::uint64_t>(), cursor);
  EXPECT_FALSE(answer.as_object().at("events").as_array().empty());
  EXPECT_FALSE(answer.as_object().at("timed_out").as_bool());
}

}  // namespace
}  // namespace zenip::testing
