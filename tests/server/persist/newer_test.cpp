// Reading around values a newer version wrote: what is removed, what is listed, and
// where the tolerant reading gives up.
#include "server/persist/newer.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "core/json.hpp"
#include "core/record.hpp"
#include "model/conversations/comment.hpp"
#include "model/documents/document.hpp"
#include "model/sessions/session.hpp"
#include "server/persist/layout.hpp"

namespace zenip::server::persist {

// A left-out value as a failure shows it.
void PrintTo(const Dropped& dropped, std::ostream* out) { *out << dropped.path << ": " << dropped.message; }

namespace {

// Builds the session with the record writer, so the tree has the stored shape and a test has to
// spoil just one value in it. Collaborators are named from zero: a count of 3 gives agent-0,
// agent-1 and agent-2, matching their array indexes.
json::value session_json(int collaborators) {
  model::Session session;
  session.id = "s1";
  session.name = "main";
  for (int i = 0; i < collaborators; ++i) {
    model::Collaborator c;
    c.name = "agent-" + std::to_string(i);
    c.color = "#DC2626";
    session.collaborators.push_back(c);
  }
  return record::to_value(session);
}

// Reply ids count from one while the array counts from zero, so the reply at index 1 is "r2". The
// body is never set here, yet it is written, and so the comment reads back until a test spoils it.
json::value comment_json(int replies) {
  model::Comment comment;
  comment.id = "c1";
  comment.document_id = "d1";
  for (int i = 0; i < replies; ++i) {
    model::Reply reply;
    reply.id = "r" + std::to_string(i + 1);
    comment.replies.push_back(reply);
  }
  return record::to_value(comment);
}

json::value document_json(const char* id) {
  model::Document document;
  document.id = id;
  document.format = "book";
  return record::to_value(document);
}

// Written by hand and not through the model, so that `kind` can be a name the model has no value
// for. The `seq` is 1 in every event, and the reading does not refuse the repetition.
json::value event_json(const char* kind) {
  return json::object{{"seq", 1}, {"ts", "2024-05-01T10:00:00Z"}, {"kind", kind}, {"count", 1}};
}

// What one tolerant reading gave: the store that could be read, and the values left out in the
// order they were reported. The store stays default-made when the reading failed.
struct Outcome {
  Store store;
  std::vector<Dropped> dropped;
};

// Runs the tolerant reading where it is expected to succeed. The root is taken by value, so a
// caller's own tree stays as it was whatever the reading removes.
Outcome tolerant(json::value root) {
  Outcome out;
  auto store = read_store_tolerantly(root, out.dropped);
  // The streamed error is evaluated only when the expectation fails, so `error()` is not called on
  // a result that holds a store. The expectation does not end the function, hence the second check
  // before the move.
  EXPECT_TRUE(store.has_value()) << store.error();
  if (store) out.store = std::move(*store);
  return out;
}

// Keeps the order, so comparing the result also checks the order in which values were left out.
std::vector<std::string> paths(const std::vector<Dropped>& dropped) {
  std::vector<std::string> out;
  for (const auto& d : dropped) out.push_back(d.path);
  return out;
}

// A collaborator can be read without its `state`, so removing that one member is enough: the path
// ends at the member, and all three collaborators stay.
TEST(NewerValues, AnUnknownStateIsLeftOutOfItsCollaborator) {
  json::value session = session_json(3);
  session.as_object()["collaborators"].as_array()[2].as_object()["state"] = "sleeping";
  Outcome out = tolerant(json::object{{"sessions", json::array{session}}});
  ASSERT_EQ(out.dropped.size(), 1u);
  EXPECT_EQ(out.dropped[0].path, "/sessions/0/collaborators/2/state");
  EXPECT_EQ(out.dropped[0].message, "unknown variant `sleeping`, expected one of `working`, `asking`, `done`, `idle`");
  ASSERT_EQ(out.store.sessions.size(), 1u);
  EXPECT_EQ(out.store.sessions[0].collaborators.size(), 3u);
}

// The smallest value that does not read goes: a notifier whose transport this version
// does not know, or that lacks its target, goes alone, and its session stays with all
// the rest; the first line names the value that is not known.
TEST(NewerValues, ANotifierThatDoesNotReadGoesAloneAndItsSessionStays) {
  model::Notifier notifier;
  notifier.target = "w1:p1";
  struct Case {
    const char* name;
    void (*spoil)(json::object& notifier);
    // Compared in order. With the transport removed as unknown, the next failure is the notifier's
    // own, a missing `transport`, so the notifier follows as a second entry. A missing target
    // leaves no inner value to remove, so there is one entry.
    std::vector<Dropped> dropped;
  };
  const Case cases[] = {
      {"unknown transport", [](json::object& n) { n["transport"] = "Herdr"; },
       {{"/sessions/0/notifier/transport", "unknown variant `Herdr`, expected `herdr`"},
        {"/sessions/0/notifier", "missing field `transport`"}}},
      {"no target", [](json::object& n) { n.erase("target"); }, {{"/sessions/0/notifier", "missing field `target`"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    json::value session = session_json(2);
    json::value stored = record::to_value(notifier);
    // The written form is spoiled, not the model: a transport of an unknown name or an absent
    // target can only be expressed in the tree.
    c.spoil(stored.as_object());
    session.as_object()["notifier"] = stored;
    // The second session is intact and shows that the loss of a notifier does not reach the
    // neighbouring element.
    Outcome out = tolerant(json::object{{"sessions", json::array{session, session_json(1)}}});
    EXPECT_EQ(out.dropped, c.dropped);
    ASSERT_EQ(out.store.sessions.size(), 2u);
    EXPECT_EQ(out.store.sessions[0].name, "main");
    EXPECT_EQ(out.store.sessions[0].collaborators.size(), 2u);
    EXPECT_FALSE(out.store.sessions[0].notifier.has_value());
  }
}

// Removing `kind` alone is not tried as a separate entry: a failure in an event's kind is placed
// at the event, so the one path is the element itself.
TEST(NewerValues, AnEventOfAnUnknownKindGoesWhole) {
  json::array events;
  for (int i = 0; i < 8; ++i) events.push_back(event_json(i == 7 ? "hologram" : "listeners_changed"));
  Outcome out = tolerant(json::object{{"events", events}});
  EXPECT_EQ(paths(out.dropped), std::vector<std::string>{"/events/7"});
  EXPECT_EQ(out.store.events.size(), 7u);
}

TEST(NewerValues, ARecordLackingARequiredMemberGoesAsTheNearestElement) {
  json::array comments{comment_json(0), comment_json(0), comment_json(0), comment_json(0)};
  comments[3].as_object()["body"] = 5;  // unreadable, and `body` is required
  Outcome out = tolerant(json::object{{"comments", comments}});
  ASSERT_EQ(out.dropped.size(), 1u);
  // The unreadable `body` is not listed on its own. When an element of a top-level list goes
  // whole, its own entry is the only one, and the message is that of the last failure: the body is
  // missing once it has been taken out.
  EXPECT_EQ(out.dropped[0].path, "/comments/3");
  EXPECT_EQ(out.dropped[0].message, "missing field `body`");
  EXPECT_EQ(out.store.comments.size(), 3u);

  json::value thread = comment_json(2);
  thread.as_object()["replies"].as_array()[1].as_object()["body"] = json::array{};
  Outcome reply = tolerant(json::object{{"comments", json::array{thread}}});
  // Inside an element that survives, every step is listed: first the unreadable body, then the
  // reply that lacks it. The comment itself still reads, with one of its two replies.
  EXPECT_EQ(paths(reply.dropped), (std::vector<std::string>{"/comments/0/replies/1/body", "/comments/0/replies/1"}));
  ASSERT_EQ(reply.store.comments.size(), 1u);
  EXPECT_EQ(reply.store.comments[0].replies.size(), 1u);
}

// Places are those of the stored array, not of what is left of it. Once document 1 is gone the
// last document would be at index 3, but it is still reported as 4.
TEST(NewerValues, LabelsNameThePlaceInTheFile) {
  json::array documents;
  for (const char* id : {"d1", "d2", "d3", "d4", "d5"}) documents.push_back(document_json(id));
  documents[1].as_object()["format"] = 1;
  documents[4].as_object()["id"] = json::array{};
  Outcome out = tolerant(json::object{{"documents", documents}});
  EXPECT_EQ(paths(out.dropped), (std::vector<std::string>{"/documents/1", "/documents/4"}));
  EXPECT_EQ(out.store.documents.size(), 3u);
}

TEST(NewerValues, KeysAreEscapedInThePlace) {
  json::value document = document_json("d1");
  document.as_object()["folds"] = json::parse(R"({"a/b~c": {"x": "yes", "y": true}})");
  Outcome out = tolerant(json::object{{"documents", json::array{document}}});
  // In a pointer `/` is written `~1` and `~` is written `~0`, so the key `a/b~c` becomes
  // `a~1b~0c`. The store keeps the key unescaped, as the lookup below shows.
  EXPECT_EQ(paths(out.dropped), std::vector<std::string>{"/documents/0/folds/a~1b~0c/x"});
  ASSERT_EQ(out.store.documents.size(), 1u);
  EXPECT_EQ(out.store.documents[0].folds.at("a/b~c").size(), 1u);
}

TEST(NewerValues, AnElementReachingTheLimitGoesWhole) {
  json::value document = document_json("d1");
  json::object folds;
  // Each page holds one value that is no boolean, so each page costs exactly one removal: 201
  // pages would need 201.
  for (int i = 0; i < 201; ++i) folds["page" + std::to_string(i)] = json::object{{"b", "yes"}};
  document.as_object()["folds"] = folds;
  Outcome out = tolerant(json::object{{"documents", json::array{document}}});
  // As the document goes whole, the removals already made inside it are not listed.
  EXPECT_EQ(paths(out.dropped), std::vector<std::string>{"/documents/0"});
  EXPECT_TRUE(out.store.documents.empty());

  // The 200th removal ends the element without another reading; 199 leave it readable.
  folds.erase("page200");
  // With page199 and page200 gone, page0 to page198 remain, which is 199 removals and one short of
  // the limit.
  folds.erase("page199");
  document.as_object()["folds"] = folds;
  Outcome within = tolerant(json::object{{"documents", json::array{document}}});
  EXPECT_EQ(within.dropped.size(), 199u);
  EXPECT_EQ(within.store.documents.size(), 1u);
}

// Members of the root that do not read are removed one by one and take their defaults, 0 and false
// here, while the readable counters keep their value.
TEST(NewerValues, TheStorePassRemovesTopLevelMembers) {
  Outcome out = tolerant(json::parse(R"({"cursor": -1, "compact_log": "yes", "counters": {"session": 2}})"));
  EXPECT_EQ(paths(out.dropped), (std::vector<std::string>{"/cursor", "/compact_log"}));
  EXPECT_EQ(out.store.cursor, 0u);
  EXPECT_FALSE(out.store.compact_log);
  EXPECT_EQ(out.store.counters.session, 2u);
}

// A root that is no object has no member to remove, so the reading fails with an error. It is
// called directly because the helper above expects success.
TEST(NewerValues, ARootOfAnotherKindCannotBeRead) {
  std::vector<Dropped> dropped;
  json::value root = "text";
  auto store = read_store_tolerantly(root, dropped);
  ASSERT_FALSE(store.has_value());
  EXPECT_EQ(store.error(), "invalid type: string \"text\", expected struct Store");
}

TEST(RemoveValueAtPath, FollowsKeysAndIndexesAndRemovesNothingElse) {
  json::value v = json::parse(R"({"a": [1, {"b": 2, "c": 3, "d": 4}, 5]})");
  using record::index_step;
  using record::key_step;
  EXPECT_TRUE(remove_value_at_path(v, {key_step("a"), index_step(1), key_step("c")}));
  EXPECT_EQ(json::to_compact(v), R"({"a":[1,{"b":2,"d":4},5]})");
  // Removing from an array closes the gap: the object that was at index 1 is at index 0
  // afterwards, so later paths must count from the changed array.
  EXPECT_TRUE(remove_value_at_path(v, {key_step("a"), index_step(0)}));
  EXPECT_EQ(json::to_compact(v), R"({"a":[{"b":2,"d":4},5]})");
  // Four ways to find nothing: an empty path, which names the root itself, an index past the end,
  // a key step into an array, and an absent key. Each returns false.
  EXPECT_FALSE(remove_value_at_path(v, {}));
  EXPECT_FALSE(remove_value_at_path(v, {key_step("a"), index_step(9)}));
  EXPECT_FALSE(remove_value_at_path(v, {key_step("a"), key_step("b")}));
  EXPECT_FALSE(remove_value_at_path(v, {key_step("z")}));
}

}  // namespace
}  // namespace zenip::server::persist
