// Tracked reading: the same results and messages as the plain reading, plus the
// path of the innermost value that failed.
#include <gtest/gtest.h>

#include "core/error.hpp"
#include "core/json.hpp"
#include "core/record_track.hpp"
#include "model/conversations/comment.hpp"
#include "model/documents/document.hpp"
#include "model/events/event.hpp"
#include "model/sessions/session.hpp"

namespace zenip {
namespace {

using record::Path;
using record::PathStep;

// Returns the object and not a value, so a test can set or erase members by key directly. It goes
// through the record writer and is valid until a test spoils it.
json::object session_with_collaborators(int count) {
  model::Session session;
  session.id = "s1";
  session.name = "main";
  for (int i = 0; i < count; ++i) {
    model::Collaborator c;
    c.name = "agent-" + std::to_string(i);
    c.color = "#DC2626";
    session.collaborators.push_back(c);
  }
  return record::to_value(session).as_object();
}

// Both replies are copies of one, with the same id, and the reader accepts that. Tests that need a
// nested fault spoil the reply at index 1, so that a path with index 0 would be noticed.
json::object sample_comment() {
  model::Comment comment;
  comment.id = "c1";
  comment.document_id = "d1";
  comment.body = "hello";
  model::Reply reply;
  reply.id = "r1";
  reply.body = "first";
  comment.replies = {reply, reply};
  return record::to_value(comment).as_object();
}

// Reads the same value twice, tracked and plain, and compares the messages, so each test that
// calls this also checks that the two readers agree. The value must be one that does not read;
// otherwise the test fails and an empty failure comes back.
template <class T>
record::TrackedFailure failure_of(const json::value &v) {
  auto read = record::tracked_from_value<T>(v);
  EXPECT_FALSE(read.has_value());
  // The expectation above does not end the function, and `error()` may not be used on a result
  // that holds a value.
  if (read) return {};
  // The message is the plain reader's own.
  try {
    (void)record::from_value<T>(v);
    // Reached only when the plain reader did not throw, which means the two readers disagree about
    // the value.
    ADD_FAILURE() << "the plain reading succeeded";
  } catch (const Error &e) {
    EXPECT_EQ(read.error().message, e.message());
  }
  return read.error();
}

TEST(TrackedReading, NamesTheInnermostValueThatFailed) {
  json::object session = session_with_collaborators(3);
  // Index 2 is the third collaborator. The two before it are intact, so the path has to carry the
  // real index.
  session["collaborators"].as_array()[2].as_object()["state"] = "sleeping";
  auto failure = failure_of<model::Session>(session);
  EXPECT_EQ(record::pointer(failure.path), "/collaborators/2/state");
  EXPECT_EQ(record::dotted(failure.path), "collaborators[2].state");
  EXPECT_EQ(failure.message,
            "unknown variant `sleeping`, expected one of "
            "`working`, `asking`, `done`, `idle`");
}

// Two collaborators are spoiled, and only the first in array order is reported. A reading yields
// one failure, so to find the next one the first has to be dealt with and the value read again.
TEST(TrackedReading, StopsAtTheFirstFailure) {
  json::object session = session_with_collaborators(2);
  session["collaborators"].as_array()[0].as_object()["state"] = "sleeping";
  session["collaborators"].as_array()[1].as_object()["role"] = "boss";
  EXPECT_EQ(record::pointer(failure_of<model::Session>(session).path), "/collaborators/0/state");
}

// A missing member has no place of its own, so the path names the record that lacks it: empty for
// the root, `/replies/1` for the second reply. The message alone carries the member's name.
TEST(TrackedReading, PlacesARecordsOwnFailureAtTheRecord) {
  json::object comment = sample_comment();
  comment.erase("body");
  auto failure = failure_of<model::Comment>(comment);
  EXPECT_TRUE(failure.path.empty());
  EXPECT_EQ(failure.message, "missing field `body`");

  json::object nested = sample_comment();
  nested["replies"].as_array()[1].as_object().erase("body");
  EXPECT_EQ(record::pointer(failure_of<model::Comment>(nested).path), "/replies/1");
}

TEST(TrackedReading, SkipsUnknownKeysUnread) {
  json::object comment = sample_comment();
  // The array mixes a number, a string and an object to show that the content under an unknown key
  // does not matter.
  comment["added_by_a_newer_version"] = json::array{1, "x", json::object{}};
  EXPECT_TRUE(record::tracked_from_value<model::Comment>(comment).has_value());
}

TEST(TrackedReading, PlacesFailuresOfPartsReadWholeAtTheirHolder) {
  // An event's payload: the event as a whole.
  json::value event = json::parse(R"({"seq": 1, "ts": "2024-01-01T00:00:00Z", "kind": "no_such_kind", "text": 1})");
  // Both the kind and the text are wrong here, but the path names neither: it stays empty, which
  // is the event itself.
  EXPECT_TRUE(failure_of<model::Event>(event).path.empty());

  // An anchor of a reference: the anchor, never deeper.
  json::object comment = sample_comment();
  comment["refs"] = json::parse(R"([{"n": 1, "anchor": {"type": "no_such_anchor"}}])");
  // The fault is in the anchor's `type`, yet the path ends one step earlier, at `/refs/0/anchor`.
  EXPECT_EQ(record::pointer(failure_of<model::Comment>(comment).path), "/refs/0/anchor");
}

TEST(TrackedReading, OptionalValuesAddNoStep) {
  model::Document document;
  document.id = "d1";
  document.format = "book";
  json::object doc = record::to_value(document).as_object();
  // Null reads as an absent value and is no failure.
  doc["reading"] = nullptr;
  EXPECT_TRUE(record::tracked_from_value<model::Document>(doc).has_value());
  doc["reading"] = "top";
  // The wrong string is placed at the member's key, with no extra step for the optional around it.
  EXPECT_EQ(record::pointer(failure_of<model::Document>(doc).path), "/reading");
}

TEST(TrackedReading, MapEntriesAndArrayFormsStepByKeyAndIndex) {
  model::Document document;
  document.id = "d1";
  document.format = "book";
  json::object doc = record::to_value(document).as_object();
  doc["folds"] = json::parse(R"({"guide/intro~1": {"b1": "yes"}})");
  auto failure = failure_of<model::Document>(doc);
  // The key `guide/intro~1` already holds a tilde, so its `~1` must be written `~01` to be told
  // from an escaped slash. The dotted form below does not escape and is for people: it cannot be
  // split back into keys reliably.
  EXPECT_EQ(record::pointer(failure.path), "/folds/guide~1intro~01/b1");
  EXPECT_EQ(record::dotted(failure.path), "folds.guide/intro~1.b1");

  json::object comment = sample_comment();
  // The reference is written by position, so the steps are indexes and not member names: item 0 of
  // `refs`, its fifth value, and the second value of that pair, the string `x`.
  comment["refs"] = json::parse(R"([[1, null, null, {"type": "document"}, ["b", "x"]]])");
  EXPECT_EQ(record::pointer(failure_of<model::Comment>(comment).path), "/refs/0/4/1");
}

TEST(TrackedReading, EnumerationObjectsStepIntoTheirKey) {
  json::object session = session_with_collaborators(1);
  // An enumeration may be written as an object with one key, whose value must be null. The 1 is
  // what fails, not the name `done`.
  session["collaborators"].as_array()[0].as_object()["state"] = json::object{{"done", 1}};
  auto failure = failure_of<model::Session>(session);
  EXPECT_EQ(failure.message, "invalid type: integer `1`, expected unit");
  // The four steps are `collaborators`, 0, `state` and `done`, the last of its own kind and not an
  // ordinary key. The size is asserted first because `back()` needs a path that is not empty.
  ASSERT_EQ(failure.path.size(), 4u);
  EXPECT_EQ(failure.path.back(), (PathStep{PathStep::Kind::variant, "done", 0}));
}

TEST(TrackedReading, FromTextKeepsThePlaceInTheText) {
  std::string text = R"({"id": "s1", "name": "main",
  "collaborators": [{"name": "a", "role": "chief"}]})";
  auto read = record::tracked_from_text<model::Session>(text);
  ASSERT_FALSE(read.has_value());
  EXPECT_EQ(record::failure_text(read.error()),
            "collaborators[0].role: unknown variant `chief`, expected one of "
            "`lead`, `delegate`, `subagent` at line 2 "
            "column 49");
  auto root = record::tracked_from_text<model::Session>("true");
  ASSERT_FALSE(root.has_value());
  EXPECT_TRUE(root.error().path.empty());
  // With an empty path the text is the message alone, without the `.` that the dotted form gives
  // for the root.
  EXPECT_EQ(record::failure_text(root.error()), root.error().message);
}

// What the text is at fault for is told apart from what the record refuses.
TEST(TrackedReading, FromTextTellsSyntaxFromRefusal) {
  struct Case {
    const char* text;
    // The flag follows the reader and not the JSON grammar alone: a number where a role's name
    // belongs counts as syntax, although the text is well formed, while an unknown name is a
    // refusal.
    bool syntax;
    const char* message;
  };
  // Columns count from one and point at the last character read: in `{"id": "s1",` the text ends
  // after column 12, and the repeated `id` ends at column 17.
  const std::vector<Case> cases = {
      {R"({"id": "s1",)", true, "EOF while parsing a value at line 1 column 12"},
      {R"(["s1", "main", "/w", "2026-01-01T00:00:00Z", "2026-01-01T00:00:00Z"] {})", true,
       "trailing characters at line 1 column 70"},
      {R"({"id": 1e999})", true, "number out of range at line 1 column 12"},
      {R"({"collaborators": [{"name": "a", "role": 1}]})", true, "expected value at line 1 column 42"},
      {R"({"collaborators": [{"name": "a", "role": {7: null}}]})", true, "key must be a string at line 1 column 43"},
      {R"({"id": 1})", false, "invalid type: integer `1`, expected a string at line 1 column 8"},
      {R"({"id": "s1", "id": "s2"})", false, "duplicate field `id` at line 1 column 17"},
      {R"({"collaborators": [{"name": "a", "role": "chief"}]})", false,
       "unknown variant `chief`, expected one of `lead`, `delegate`, `subagent` at line 1 column 48"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto read = record::tracked_from_text<model::Session>(c.text);
    ASSERT_FALSE(read.has_value());
    EXPECT_EQ(read.error().syntax, c.syntax);
    EXPECT_EQ(read.error().message, c.message);
  }
}

// Keys are joined by dots and indexes stand in brackets in the dotted form, while the pointer puts
// a slash before every step. For the root the pointer is an empty string and the dotted form a
// single dot.
TEST(TrackedReading, WrittenForms) {
  Path path{record::key_step("sessions"), record::index_step(0), record::key_step("collaborators"),
            record::index_step(2), record::key_step("joined_at")};
  EXPECT_EQ(record::dotted(path), "sessions[0].collaborators[2].joined_at");
  EXPECT_EQ(record::pointer(path), "/sessions/0/collaborators/2/joined_at");
  EXPECT_EQ(record::pointer({record::key_step("a~/b")}), "/a~0~1b");
  EXPECT_EQ(record::pointer({}), "");
  EXPECT_EQ(record::dotted({}), ".");
}

}  // namespace
}  // namespace zenip
