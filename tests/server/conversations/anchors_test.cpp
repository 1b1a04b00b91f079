// Every kind of place a message points at, from the first message through the listing
// and the document's own view: what is stored is what the pages and agents read back.
#include <gtest/gtest.h>

#include <string>

#include "support/conversation_server.hpp"

namespace zenip::testing {
namespace {

// The thread of that id in a list of threads.
const json::value& thread_in(const json::value& threads, std::string_view id) {
  // The result refers into the list passed in, so the caller must keep that list alive; a
  // temporary would leave it dangling.
  for (const auto& thread : threads.as_array()) {
    if (thread.as_object().at("id").as_string() == id) return thread;
  }
  // Throwing makes a missing thread fail the test at once and with its id, where an empty value
  // would give a vague mismatch later.
  throw std::runtime_error("no thread " + std::string(id));
}

// Each case is added as its own thread. The refs in that answer are then the yardstick for the two
// later reads, so a place that is changed or lost on the way shows up as a difference.
TEST(ConversationAnchors, EveryKindRoundTripsThroughAddListAndTheDocument) {
  ConversationServer server("conversations/book");
  struct Case {
    const char* name;
    json::value params;  // besides document, body and author
    const char* type;
    const char* expected_anchor;  // the stored anchor, compact; null: only its type is checked
  };
  // The order matters, since the picture point is later fetched by its index. The two picture
  // cases give no expected anchor because the server adds to it, and the point's checksum is
  // checked separately. The message case expects a "by" that the request does not send: the server
  // fills in who wrote c1.
  const std::vector<Case> cases = {
      {"block", params({{"page", "index"}, {"anchor", json::object{{"type", "block"}, {"block", "welcome/1"}}}}),
       "block", R"({"type":"block","block":"welcome/1"})"},
      {"words in a block",
       params({{"page", "index"},
               {"anchor", json::object{{"type", "block"}, {"block", "welcome/1"}, {"quote", "first words"}}}}),
       "block", R"({"type":"block","block":"welcome/1","quote":"first words"})"},
      {"diagram node",
       params({{"page", "index"}, {"diagram", "mermaid-1"}, {"anchor", json::object{{"type", "node"}, {"key", "A"}}}}),
       "node", R"({"type":"node","key":"A"})"},
      {"diagram edge",
       params({{"page", "index"},
               {"diagram", "mermaid-1"},
               {"anchor", json::object{{"type", "edge"}, {"from", "A"}, {"to", "B"}}}}),
       "edge", R"({"type":"edge","from":"A","to":"B"})"},
      {"picture point",
       params({{"page", "index"},
               {"anchor", json::object{{"type", "block"},
                                       {"block", "welcome/2"},
                                       {"regions", json::array{json::object{{"x", 0.5}, {"y", 0.25}}}}}}}),
       "block", nullptr},
      {"picture region",
       params({{"page", "index"},
               {"anchor", json::object{{"type", "block"},
                                       {"block", "welcome/2"},
                                       {"regions", json::array{json::object{
                                                       {"x", 0.1}, {"y", 0.1}, {"w", 0.5}, {"h", 0.5}}}}}}}),
       "block", nullptr},
      {"message", params({{"anchor", json::object{{"type", "message"}, {"comment", "c1"}}}}), "message",
       R"({"type":"message","comment":"c1","by":"the human"})"},
      {"part of the document", params({{"anchor", json::object{{"type", "document"}, {"part", "checks"}}}}),
       "document", R"({"type":"document","part":"checks"})"},
  };
  // The first thread, the whole book, is the message the message case points at.
  json::value first = server.call("comment.add", params({{"document", "d1"}, {"body", "whole"}, {"author", "user"}}));
  // A message about the whole document points at no place, so the refs key is left out altogether,
  // while the context is present and empty.
  EXPECT_FALSE(first.as_object().contains("refs"));
  EXPECT_EQ(json::to_compact(first.at("context")), "[]");

  std::vector<std::pair<std::string, json::value>> added;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A copy, because the cases are const and the shared fields are added to each request.
    json::object request = c.params.as_object();
    request["document"] = "d1";
    request["body"] = std::string("See [1] about ") + c.name;
    json::value answer = server.call("comment.add", request);
    // Stops the test here if there are no refs, since the lookups below would otherwise throw with
    // a less useful message.
    ASSERT_TRUE(answer.as_object().contains("refs")) << answer;
    const json::value& ref = answer.at("refs").at(0);
    // Numbers count within a thread: each case opens a new one, so each gets 1, matching the [1]
    // in its body.
    EXPECT_EQ(ref.at("n").to_number<std::uint64_t>(), 1u);
    EXPECT_EQ(ref.at("anchor").at("type").as_string(), c.type);
    if (c.expected_anchor != nullptr) {
      EXPECT_EQ(json::to_compact(ref.at("anchor")), c.expected_anchor);
    }
    added.emplace_back(text_at(answer, "id"), answer.at("refs"));
  }
  // Marks on the picture carry the picture's checksum and the place in the page.
  const json::value& point = added[4].second.at(0);
  EXPECT_EQ(text_at(point.at("anchor"), "checksum"), "bf90d5a13b61a2ac");
  EXPECT_EQ(text_at(point.at("position"), "block"), "welcome/2");

  // Both reads come after the last add, so they also show that later threads left the earlier ones
  // unchanged.
  json::value listed = server.call("comment.list", params({{"document", "d1"}}));
  json::value view = server.call("document.get", params({{"target", "d1"}}));
  for (const auto& [id, refs] : added) {
    SCOPED_TRACE(id);
    // Comparing compact text covers the whole reference, with its number, position and key order,
    // and not just the anchor.
    EXPECT_EQ(json::to_compact(thread_in(listed, id).at("refs")), json::to_compact(refs));
    EXPECT_EQ(json::to_compact(thread_in(view.at("comments"), id).at("refs")), json::to_compact(refs));
  }
}

// The numbers run on through the thread: the first message takes 1, the two marks take 2 and 3,
// and the last reply takes 4.
TEST(ConversationAnchors, RepliesNumberOnAndMarkTheThreadsPicture) {
  ConversationServer server("conversations/book");
  server.call("comment.add",
              params({{"document", "d1"},
                      {"body", "Here [1]"},
                      {"page", "index"},
                      {"anchor", json::object{{"type", "block"}, {"block", "welcome/2"}}}}));
  // The reply sends regions without page or anchor. The server takes both from the thread's first
  // message, so each mark lands on block welcome/2 of the index page.
  json::value reply = server.call(
      "comment.reply",
      params({{"comment", "c1"},
              {"body", "Two marks [2] [3]"},
              {"regions", json::array{json::object{{"x", 0.2}, {"y", 0.2}}, json::object{{"x", 0.7}, {"y", 0.7}}}}}));
  const json::value& refs = reply.at("replies").at(0).at("refs");
  // Each region becomes a reference of its own, in the order sent.
  ASSERT_EQ(refs.as_array().size(), 2u) << reply;
  EXPECT_EQ(refs.at(0).at("n").to_number<std::uint64_t>(), 2u);
  EXPECT_EQ(refs.at(1).at("n").to_number<std::uint64_t>(), 3u);
  EXPECT_EQ(text_at(refs.at(1).at("anchor"), "block"), "welcome/2");
  EXPECT_EQ(text_at(refs.at(1), "page"), "index");

  // A mark's x and y are shares of the picture, so 1.5 lies beyond its edge even though 0.2 is
  // fine, and the request is refused.
  json::object outside = server.error(
      "comment.reply", params({{"comment", "c1"},
                               {"body", "x"},
                               {"regions", json::array{json::object{{"x", 1.5}, {"y", 0.2}}}}}));
  EXPECT_EQ(outside.at("message"), "the mark at 1.5,0.2 reaches outside the picture: every number is a share from 0 to 1");
  // A reply with only a place and no words is a message too.
  json::value only_place = server.call(
      "comment.reply", params({{"comment", "c1"}, {"body", ""}, {"page", "index"},
                               {"anchor", json::object{{"type", "block"}, {"block", "welcome/1"}}}}));
  // The refused reply left nothing behind: this one is at index 1, directly after the two marks,
  // and its number is 4, not 5.
  EXPECT_EQ(only_place.at("replies").at(1).at("refs").at(0).at("n").to_number<std::uint64_t>(), 4u);
}

}  // namespace
}  // namespace zenip::testing
