// The session answers count the threads of the session's open documents by status
// group while the flag `wait_conditions` is on: threads on archived pages, resolved
// threads, closed documents and other sessions' documents do not count; with the flag
// off the counts are left out.
#include <gtest/gtest.h>

#include <fstream>

#include "server/waits_feature/waits_fixture.hpp"

namespace zenip::testing {
namespace {

// Starts a server on a prepared state of three documents in two sessions and compares the thread
// counts in its answers. WaitsServer calls adjust() on the store before it writes the state and
// starts the server, so the tests only read through requests or change the config. Times are set
// relative to this constant, which has to match the clock the fixture gives the server.
const time::Timestamp t0{1'797'530'400, 0};  // 2026-12-17T18:00:00Z, the fixed clock

// Gives a thread written by an agent ten minutes before t0 and not yet seen by the human, which
// counts as "needs". Callers change single fields from there to reach the other groups.
model::Comment agent_thread(std::string id, std::string document, std::string session) {
  model::Comment thread;
  thread.id = std::move(id);
  thread.document_id = std::move(document);
  thread.session_id = std::move(session);
  thread.author = model::Author::agent;
  thread.collaborator = "claude";
  thread.body = "Done, have a look";
  thread.created_at = {t0.seconds - 600, 0};
  thread.updated_at = thread.created_at;
  return thread;
}

model::Document document_of(std::string id, std::string session, std::filesystem::path path, bool closed) {
  model::Document document;
  document.id = std::move(id);
  document.path = std::move(path);
  document.title = "Book";
  document.format = "book";
  document.session_id = std::move(session);
  document.closed = closed;
  return document;
}

class SessionGroups : public WaitsServer {
 protected:
  // Of the seven threads, c1, c2 and c3 count for s1 and c7 for s2. c4 is resolved, c5 is on an
  // archived page and c6 belongs to the closed d2, so a wrong filter would raise one of the
  // counts.
  void adjust(server::Store& store) override {
    model::Comment read = agent_thread("c1", "d1", "s1");  // answered and read: open
    // Seen ten minutes after the thread's last change, so nothing in it is unread.
    read.seen_at = t0;
    store.comments.push_back(read);
    store.comments.push_back(agent_thread("c2", "d1", "s1"));  // answered, unread: needs
    model::Comment waits = agent_thread("c3", "d1", "s1");     // waits for a time: waiting
    // The thread becomes the human's, with the agent's working reply as its last word.
    waits.author = model::Author::user;
    model::Reply reply;
    reply.id = "r1";
    reply.author = model::Author::agent;
    reply.collaborator = "claude";
    reply.body = "later";
    reply.working = true;
    reply.created_at = waits.created_at;
    // The time lies about three years after t0, so the condition stays unmet while the test runs.
    reply.until.push_back(model::Condition{"time 2030", model::AwaitedTime{{1'893'456'000, 0}}, {}, {}});
    waits.replies.push_back(reply);
    store.comments.push_back(waits);
    model::Comment resolved = agent_thread("c4", "d1", "s1");
    resolved.status = model::CommentStatus::resolved;
    resolved.resolved_at = t0;
    store.comments.push_back(resolved);
    model::Comment archived = agent_thread("c5", "d1", "s1");
    // The page's place under archive/ is the one thing that sets this thread apart from c2.
    archived.context.push_back(model::ContextPage{"archive/old"});
    store.comments.push_back(archived);

    model::Session other;
    other.id = "s2";
    other.name = "other";
    store.sessions.push_back(other);
    store.documents.push_back(document_of("d2", "s1", book(), true));
    store.documents.push_back(document_of("d3", "s2", book(), false));
    store.comments.push_back(agent_thread("c6", "d2", "s1"));
    store.comments.push_back(agent_thread("c7", "d3", "s2"));
    // The counters match the highest numbers used above: s2, d3, c7 and r1.
    store.counters.session = 2;
    store.counters.document = 3;
    store.counters.comment = 7;
    store.counters.reply = 1;
  }

  std::map<std::string, std::string> groups_by_session() {
    std::map<std::string, std::string> out;
    const json::value list = call("session.list", json::object{});
    for (const auto& entry : list.as_array()) {
      const auto* groups = entry.as_object().if_contains("status_groups");
      // "absent" tells a missing key from an empty object, which would read "{}".
      out[std::string(entry.at("id").as_string())] = groups ? json::to_compact(*groups) : "absent";
    }
    return out;
  }
};

TEST_F(SessionGroups, TheSessionListCountsThreadsByStatusGroup) {
  // The comparison is on compact JSON, so the order of the keys counts as well. Groups without
  // threads are left out: s2 has no "open" or "waiting".
  const std::map<std::string, std::string> expected{{"s1", R"({"needs":1,"open":1,"waiting":1})"},
                                                    {"s2", R"({"needs":1})"}};
  EXPECT_EQ(groups_by_session(), expected);
  // The document's own statuses agree with the session's counts.
  json::value document = call("document.get", params({{"target", "d1"}}));
  std::map<std::string, std::string> groups;
  for (const auto& [id, status] : document.at("statuses").as_object()) {
    groups[std::string(id)] = std::string(status.at("group").as_string());
  }
  // The resolved c4 and the archived c5 have no entry here at all.
  EXPECT_EQ(groups, (std::map<std::string, std::string>{{"c1", "open"}, {"c2", "needs"}, {"c3", "waiting"}}));
  // session.get is asked by the name "work", session.list gave the id s1; both must give the same
  // counts.
  json::value one = call("session.get", params({{"target", "work"}}));
  EXPECT_EQ(json::to_compact(one.at("status_groups")), expected.at("s1"));
}

TEST_F(SessionGroups, WithTheFlagOffNothingIsCounted) {
  // Appending keeps whatever the config already holds. The temporary stream closes at the end of
  // the statement, so the text is on disk before the next request.
  std::ofstream(home() / "config.toml", std::ios::app) << "[flags]\nwait_conditions = false\n";
  const std::map<std::string, std::string> expected{{"s1", "absent"}, {"s2", "absent"}};
  EXPECT_EQ(groups_by_session(), expected);
}

}  // namespace
}  // namespace zenip::testing
