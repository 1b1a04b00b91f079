// The check-in pass takes the documents' statuses in holds of the state lock: each
// document's statuses stand as its store stood in the hold that made them, commits go
// in between holds, and the pass meets every open document once, in store order. A
// document the pass first meets is announced where its statuses changed since a
// page may have read them.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "server/state/commit.hpp"
#include "server/state/server_state.hpp"
#include "server/statuses/conversation_status.hpp"
#include "server/waits_feature/check_ins.hpp"
#include "support/scoped.hpp"

namespace zenip::server {
namespace {

const time::Timestamp holds_start{1'800'000'000, 0};

// A thread whose agent says it is at work on something: it shows a status.
model::Comment holds_thread(int document, int n) {
  model::Comment thread;
  thread.id = fmt::format("c{}-{}", document, n);
  thread.document_id = fmt::format("d{}", document);
  thread.session_id = "s1";
  thread.body = "Is this right?";
  thread.created_at = thread.updated_at = holds_start;
  model::Reply reply;
  reply.id = thread.id + "-r";
  reply.author = model::Author::agent;
  reply.body = "Looking into it";
  reply.created_at = holds_start;
  reply.collaborator = "claude";
  reply.working = true;
  reply.waiting = "the build";
  thread.replies.push_back(reply);
  return thread;
}

class CheckInHolds : public ::testing::Test {
 protected:
  void SetUp() override {
    state_ = new_server_state(home_ / "state.json");
    commit_state_events(*state_, [&](Store& store, ChangeList&) {
      model::Session session;
      session.id = "s1";
      session.name = "work";
      store.sessions.push_back(session);
      for (int d = 1; d <= 4; ++d) {
        model::Document document;
        document.id = fmt::format("d{}", d);
        document.path = home_ / fmt::format("page-{}.md", d);
        document.session_id = "s1";
        store.documents.push_back(document);
        for (int n = 0; n < 3; ++n) store.comments.push_back(holds_thread(d, n));
      }
    });
  }

  // Each open document's statuses worked out afresh now, by document id.
  std::map<std::string, LastStatuses::Snapshot> fresh() {
    std::map<std::string, LastStatuses::Snapshot> out;
    auto store = state_->lock_store();
    for (const auto& document : store->documents) {
      if (!document.closed) out[document.id] = document_thread_statuses(*store, document, settings_, holds_start);
    }
    return out;
  }

  void resolve(const std::string& thread_id) {
    commit_state_events(*state_, [&](Store& store, ChangeList& changes) {
      for (auto& thread : store.comments) {
        if (thread.id == thread_id) thread.status = model::CommentStatus::resolved;
      }
      changes.thread_changed(thread_id);
    });
  }

  static std::vector<std::string> ids_of(const std::vector<LastStatuses::Candidate>& candidates) {
    std::vector<std::string> ids;
    for (const auto& candidate : candidates) ids.push_back(candidate.document);
    return ids;
  }

  zenip::testing::TempDir home_;
  std::shared_ptr<ServerState> state_;
  StatusSettings settings_;
};

TEST_F(CheckInHolds, EachDocumentStandsAsItsOwnHoldFoundIt) {
  const auto before = fresh();
  ASSERT_EQ(before.at("d1").size(), 3u);
  int holds = 0;
  std::map<std::string, LastStatuses::Snapshot> after;
  StatusesPass pass;
  pass.hold = std::chrono::steady_clock::duration::zero();  // one document a hold
  pass.between = [&] {
    if (++holds != 1) return;
    // After the first document: one thread of it and one of a later one resolved, a
    // later document closed, and a document added in front of the others.
    resolve("c1-0");
    resolve("c3-1");
    commit_state_events(*state_, [&](Store& store, ChangeList&) {
      store.documents[1].closed = true;
      model::Document added;
      added.id = "d5";
      added.path = home_ / "page-5.md";
      added.session_id = "s1";
      store.documents.insert(store.documents.begin(), added);
      store.comments.insert(store.comments.begin(), holds_thread(5, 0));
    });
    after = fresh();
  };
  const auto candidates = open_document_statuses(*state_, settings_, holds_start, pass);
  // d1 in the first hold, then the others as the store stood after the commits.
  EXPECT_EQ(ids_of(candidates), (std::vector<std::string>{"d1", "d5", "d3", "d4"}));
  EXPECT_GE(holds, 3);
  ASSERT_EQ(candidates.size(), 4u);
  EXPECT_EQ(*candidates[0].statuses, before.at("d1"));
  for (std::size_t i = 1; i < candidates.size(); ++i) {
    EXPECT_EQ(*candidates[i].statuses, after.at(candidates[i].document)) << candidates[i].document;
  }
  EXPECT_NE(after.at("d3"), before.at("d3"));  // the commit did change what d3 shows
}

TEST_F(CheckInHolds, APassInOneHoldMeetsTheSameAsOneInMany) {
  StatusesPass many;
  many.hold = std::chrono::steady_clock::duration::zero();
  StatusesPass one;
  one.hold = std::chrono::hours(1);
  const auto in_many = open_document_statuses(*state_, settings_, holds_start, many);
  const auto in_one = open_document_statuses(*state_, settings_, holds_start, one);
  EXPECT_EQ(ids_of(in_many), (std::vector<std::string>{"d1", "d2", "d3", "d4"}));
  EXPECT_EQ(ids_of(in_many), ids_of(in_one));
  const auto now = fresh();
  for (std::size_t i = 0; i < in_many.size(); ++i) {
    EXPECT_EQ(*in_many[i].statuses, now.at(in_many[i].document));
    EXPECT_EQ(*in_one[i].statuses, now.at(in_one[i].document));
  }
}

// A page read a document's statuses (made through the cache), and they changed (a
// commit) before any pass had met the document: the first pass that meets it announces
// it, for the page shows the older ones. Documents whose statuses stayed as first made,
// whoever made them, are not: what a page read of them is what the pass finds.
TEST_F(CheckInHolds, ADocumentFirstMetWhoseStatusesChangedIsAnnounced) {
  const auto names = [](const std::vector<LastStatuses::Changed>& changed) {
    std::vector<std::string> out;
    for (const auto& document : changed) out.push_back(document.document);
    return out;
  };
  open_document_statuses(*state_, settings_, holds_start);  // a page's read, through the cache
  resolve("c1-0");
  LastStatuses last;
  EXPECT_EQ(names(last.changed(open_document_statuses(*state_, settings_, holds_start))), (std::vector<std::string>{"d1"}));
  // Met before now: announced only when its statuses differ from the pass before.
  EXPECT_TRUE(last.changed(open_document_statuses(*state_, settings_, holds_start)).empty());
  resolve("c2-0");
  EXPECT_EQ(names(last.changed(open_document_statuses(*state_, settings_, holds_start))), (std::vector<std::string>{"d2"}));
}

}  // namespace
}  // namespace zenip::server
