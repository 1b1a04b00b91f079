// The tolerant reading around values of a newer version, where stored records come in
// their array form: a value of such a record is never removed alone, since the values
// after it would move into other fields; the record goes whole and its place is named.
#include <gtest/gtest.h>

#include "core/json.hpp"
#include "server/persist/newer.hpp"
#include "stored/stored_cases.hpp"

namespace zenip::stored {
namespace {

using server::persist::Dropped;

struct Tolerant {
  server::Store store;
  std::vector<Dropped> dropped;
};

Tolerant read_tolerantly(const std::string& text) {
  json::value root = json::parse(text);
  Tolerant out;
  auto store = server::persist::read_store_tolerantly(root, out.dropped);
  EXPECT_TRUE(store.has_value()) << store.error();
  if (store) out.store = std::move(*store);
  return out;
}

const std::string reply_a = R"(["r1","user","first",)" + t + "]";
// "robot" is an author this version does not know; "second" must not become its author.
const std::string reply_b = R"(["r2","robot","second",)" + t + ",true]";
const std::string reply_c = R"(["r3","agent","third",)" + t + "]";

TEST(StoredTolerantReading, AnArrayFormRecordGoesWholeNeverShifted) {
  const std::string comment = R"({"id":"c1","document_id":"d1","author":"user","body":"b","status":"open",)"
                              R"("created_at":)" + t + R"(,"updated_at":)" + t + R"(,"replies":[)" + reply_a + "," +
                              reply_b + "," + reply_c + "]}";
  Tolerant read = read_tolerantly(R"({"conversations":true,"comments":[)" + comment + "]}");
  ASSERT_EQ(read.dropped.size(), 1u);
  EXPECT_EQ(read.dropped[0].path, "/comments/0/replies/1");
  EXPECT_EQ(read.dropped[0].message, "unknown variant `robot`, expected `user` or `agent`");
  ASSERT_EQ(read.store.comments.size(), 1u);
  const auto& replies = read.store.comments[0].replies;
  ASSERT_EQ(replies.size(), 2u);
  EXPECT_EQ(replies[0].body, "first");
  EXPECT_EQ(replies[1].id, "r3");
  EXPECT_EQ(replies[1].body, "third");
}

TEST(StoredTolerantReading, AnArrayFormElementOfACollectionGoesWhole) {
  const std::string good = R"(["a1","a.png","/tmp/a.png","image/png",3])";
  const std::string newer = R"(["a2","b.png","/tmp/b.png","image/png","big"])";
  Tolerant read = read_tolerantly(R"({"conversations":true,"attachments":[)" + good + "," + newer + "]}");
  ASSERT_EQ(read.dropped.size(), 1u);
  EXPECT_EQ(read.dropped[0].path, "/attachments/1");
  EXPECT_EQ(read.dropped[0].message, R"(invalid type: string "big", expected u64)");
  ASSERT_EQ(read.store.attachments.size(), 1u);
  EXPECT_EQ(read.store.attachments[0].id, "a1");
}

TEST(StoredTolerantReading, AMemberOfAnObjectGoesAlone) {
  const std::string collaborator = R"({"name":"lead","role":"lead","color":"#DC2626","joined_at":)" + t +
                                   R"(,"state":"sleeping"})";
  const std::string session = R"({"id":"s1","name":"n","cwd":"/w","created_at":)" + t + R"(,"updated_at":)" + t +
                              R"(,"collaborators":[)" + collaborator + "]}";
  Tolerant read = read_tolerantly(R"({"conversations":true,"sessions":[)" + session + "]}");
  ASSERT_EQ(read.dropped.size(), 1u);
  EXPECT_EQ(read.dropped[0].path, "/sessions/0/collaborators/0/state");
  ASSERT_EQ(read.store.sessions.at(0).collaborators.size(), 1u);
  EXPECT_FALSE(read.store.sessions[0].collaborators[0].state.has_value());
}

TEST(StoredTolerantReading, AnEnumerationObjectGoesAsTheValueItIs) {
  // The place stops before the variant's key: the enumeration's value goes, once.
  const std::string collaborator = R"({"name":"lead","role":"lead","color":"#DC2626","joined_at":)" + t +
                                   R"(,"state":{"working":1}})";
  const std::string session = R"({"id":"s1","name":"n","cwd":"/w","created_at":)" + t + R"(,"updated_at":)" + t +
                              R"(,"collaborators":[)" + collaborator + "]}";
  Tolerant read = read_tolerantly(R"({"conversations":true,"sessions":[)" + session + "]}");
  ASSERT_EQ(read.dropped.size(), 1u);
  EXPECT_EQ(read.dropped[0].path, "/sessions/0/collaborators/0/state");
  EXPECT_EQ(read.dropped[0].message, "invalid type: integer `1`, expected unit");
  EXPECT_FALSE(read.store.sessions.at(0).collaborators.at(0).state.has_value());
}

}  // namespace
}  // namespace zenip::stored
