// Converting threads of the old layout into numbered references.
#include "server/persist/conversations.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/error.hpp"
#include "core/json.hpp"

namespace zenip::server::persist {
namespace {

// Feeds threads and events of the old layout, written as JSON literals, through `read_old_thread`
// and `migrate_old_conversations`, which change the value in place, and checks the outcome.
// `converted` parses and converts one thread, and `numbers` reduces a message to the `n` of its
// references, so that most tests compare plain lists. The numbering they pin down runs through a
// whole thread: the thread's own anchor comes first, then the replies in their order.
json::value converted(const std::string& text, std::optional<std::string> document = std::nullopt) {
  json::value comment = json::parse(text);
  read_old_thread(comment, document);
  return comment;
}

// The numbers of a message's references, in order.
std::vector<std::int64_t> numbers(const json::value& message) {
  std::vector<std::int64_t> out;
  const auto& object = message.as_object();
  // A message without references gives an empty list, so a missing `refs` shows up as a failed
  // comparison and not as an exception.
  if (!object.contains("refs")) return out;
  for (const auto& ref : object.at("refs").as_array()) out.push_back(ref.at("n").to_number<std::int64_t>());
  return out;
}

TEST(OldThreads, APageThreadOnTheWholeDocumentGetsOnlyItsContext) {
  json::value c = converted(R"({"id": "c1", "page": "intro", "anchor": {"type": "document"},
      "replies": [{"id": "r1", "regions": [{"x": 1, "y": 2}]}]})");
  EXPECT_EQ(json::to_compact(c.at("context")), R"([{"page":"intro"}])");
  EXPECT_FALSE(c.as_object().contains("refs"));
  EXPECT_FALSE(c.as_object().contains("page") || c.as_object().contains("anchor"));
  // The document anchor used up no number, so the reply's single region starts at 1.
  EXPECT_EQ(numbers(c.at("replies").at(0)), std::vector<std::int64_t>{1});
}

TEST(OldThreads, ContextNamesTheDiagramFileOrNothing) {
  EXPECT_EQ(json::to_compact(converted(R"({"anchor": {"type": "document"}})", "flow.mmd").at("context")),
            R"([{"diagram":"flow.mmd"}])");
  // With neither a page nor a file name the context is still written, as an empty array.
  EXPECT_EQ(json::to_compact(converted(R"({"anchor": {"type": "document"}})").at("context")), "[]");
}

TEST(OldThreads, EachRegionOfABlockBecomesAReference) {
  json::value c = converted(R"({"page": "intro", "anchor": {"type": "block", "block": "pic",
      "regions": [{"x": 1, "y": 1}, {"x": 2, "y": 2}, {"x": 3, "y": 3}]},
      "replies": [{"id": "r1", "refs": [{"page": "intro", "anchors": [{"type": "block", "block": "p"}]}]}]})");
  // The three regions take 1 to 3, which is why the reply's reference below is 4.
  EXPECT_EQ(numbers(c), (std::vector<std::int64_t>{1, 2, 3}));
  for (const auto& ref : c.at("refs").as_array()) {
    EXPECT_EQ(ref.at("anchor").at("regions").as_array().size(), 1u);
    EXPECT_EQ(ref.at("page"), "intro");
  }
  EXPECT_EQ(numbers(c.at("replies").at(0)), std::vector<std::int64_t>{4});

  // A single region keeps its array form too: one reference whose `regions` has one element.
  json::value one = converted(R"({"anchor": {"type": "block", "block": "pic", "regions": [{"x": 1, "y": 1}]}})");
  EXPECT_EQ(numbers(one), std::vector<std::int64_t>{1});
  EXPECT_EQ(one.at("refs").at(0).at("anchor").at("regions").as_array().size(), 1u);
}

TEST(OldThreads, RepliesContinueTheRunningNumber) {
  // The block without regions takes 1, and the two regions of r1 take 2 and 3. Numbers count
  // selections, not anchors: the three anchors of r2 sit in one selection and share 4. In r3 the
  // empty selection uses up 5 without leaving a reference, so the next one is 6.
  json::value c = converted(R"({"page": "intro", "anchor": {"type": "block", "block": "pic"},
      "replies": [
        {"id": "r1", "regions": [{"x": 1, "y": 1}, {"x": 2, "y": 2}],
         "marked": {"id": "a1", "name": "m.png", "path": "/h/m.png", "mime": "image/png", "size": 1}},
        {"id": "r2", "refs": [{"page": "p", "anchors": [{"type": "block", "block": "a"}, {"type": "block", "block": "b"},
                                                        {"type": "block", "block": "c"}]}]},
        {"id": "r3", "refs": [{"page": "p", "anchors": []}, {"page": "q", "anchors": [{"type": "document"}]}]},
        {"id": "r4", "marked": {"id": "a2", "name": "n.png", "path": "/h/n.png", "mime": "image/png", "size": 1}}]})");
  const auto& replies = c.at("replies").as_array();
  EXPECT_EQ(numbers(c), std::vector<std::int64_t>{1});
  EXPECT_EQ(numbers(replies[0]), (std::vector<std::int64_t>{2, 3}));
  // The marked picture moves from the reply to the second of its two references.
  EXPECT_EQ(replies[0].at("refs").at(1).at("marked").at("id"), "a1");
  // The reply's regions name no block themselves; their references take it from the thread's
  // anchor.
  EXPECT_EQ(replies[0].at("refs").at(1).at("anchor").at("block"), "pic");
  EXPECT_FALSE(replies[0].as_object().contains("marked"));
  EXPECT_FALSE(replies[0].as_object().contains("regions"));
  EXPECT_EQ(numbers(replies[1]), (std::vector<std::int64_t>{4, 4, 4}));
  EXPECT_EQ(replies[1].at("refs").at(2).at("page"), "p");
  EXPECT_EQ(numbers(replies[2]), std::vector<std::int64_t>{6}) << "an empty selection uses up a number";
  EXPECT_TRUE(replies[3].as_object().contains("marked")) << "no regions: the marked picture stays";
}

TEST(OldThreads, FailuresNameWhatCouldNotBeRead) {
  struct Case {
    const char* text;
    std::vector<std::string> chain;
  };
  // The whole chain is compared, outermost message first. A value of the wrong kind gives a single
  // message, while a missing field is wrapped in one telling what was being read.
  for (const Case& c : {
           Case{R"("text")", {"a comment is an object"}},
           Case{R"({"page": "p"})", {"reading a thread of the old store", "missing field `anchor`"}},
           Case{R"({"anchor": {"type": "document"}, "replies": ["x"]})", {"a reply is an object"}},
           Case{R"({"anchor": {"type": "document"}, "replies": [{"refs": [{"page": "p"}]}]})",
                {"reading a reply of the old store", "missing field `anchors`"}},
       }) {
    // Parsed outside the `try`, since each text is valid JSON and only the conversion is expected
    // to throw.
    json::value comment = json::parse(c.text);
    try {
      read_old_thread(comment, std::nullopt);
      ADD_FAILURE() << c.text;
    } catch (const Error& error) {
      EXPECT_EQ(error.chain(), c.chain) << c.text;
    }
  }
}

TEST(OldEvents, TheReplyTakesItsNumbersFromItsThread) {
  // The thread's block takes 1 and the region of r1 takes 2, so r2, which the event's copy of the
  // thread lacks, is numbered 3 as if it came next.
  json::value event = json::parse(R"({"seq": 1, "kind": "comment_replied",
      "comment": {"anchor": {"type": "block", "block": "b"}, "replies": [
          {"id": "r1", "regions": [{"x": 1, "y": 1}]}]},
      "reply": {"id": "r2", "refs": [{"page": "p", "anchors": [{"type": "document"}]}]}})");
  migrate_old_conversations(event, std::nullopt);
  EXPECT_EQ(numbers(event.at("comment")), std::vector<std::int64_t>{1});
  EXPECT_EQ(numbers(event.at("reply")), std::vector<std::int64_t>{3});
  EXPECT_EQ(event.at("comment").at("replies").as_array().size(), 1u) << "the event's own copy is not extended";

  // Here r1 is already in the thread, with two regions where the event's `reply` has one. The
  // result 1, 2 can only come from the thread's copy; the reply's own region would give just 1.
  json::value known = json::parse(R"({"comment": {"anchor": {"type": "document"}, "replies": [
          {"id": "r1", "regions": [{"x": 1, "y": 1}, {"x": 2, "y": 2}]}]},
      "reply": {"id": "r1", "regions": [{"x": 9, "y": 9}]}})");
  migrate_old_conversations(known, std::nullopt);
  EXPECT_EQ(numbers(known.at("reply")), (std::vector<std::int64_t>{1, 2})) << "the thread's copy of the reply";
}

TEST(OldEvents, AReplyOutsideItsThreadFails) {
  // Unlike in the events above, the comment has no `replies` at all.
  json::value event = json::parse(R"({"comment": {"anchor": {"type": "document"}}, "reply": {"id": "r1"}})");
  try {
    migrate_old_conversations(event, std::nullopt);
    ADD_FAILURE();
  } catch (const Error& error) {
    EXPECT_EQ(error.message(), "the reply is in its thread");
  }
  json::value no_comment = json::parse(R"({"reply": {"id": "r1", "regions": []}})");
  // The migration works in place, so a copy is needed to show that an event without a comment
  // stays as it was, its old `regions` field included.
  json::value before = no_comment;
  migrate_old_conversations(no_comment, std::nullopt);
  EXPECT_EQ(no_comment, before);
}

}  // namespace
}  // namespace zenip::server::persist
