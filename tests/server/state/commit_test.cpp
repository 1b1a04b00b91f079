// The commit step: numbering, the event log, saving and broadcasting, and a change
// that fails.
#include <gtest/gtest.h>

#include "core/error.hpp"
#include "server/persist/load.hpp"
#include "server/state/state_driver.hpp"

namespace zenip::server::testing {
namespace {

// Commits event payloads through a StateDriver and compares what comes out: the returned events,
// the store's cursor and log, the state file and what listeners received. A stored event takes the
// next cursor number and is logged; a transient one carries the current number and is not. Tests
// of the log alone call number_and_log on a bare Store. A lock taken within one statement is
// released at its end, while a named one must go out of scope before the next commit.
model::Comment thread(std::string id, std::string body) {
  model::Comment comment;
  comment.id = std::move(id);
  comment.document_id = "d1";
  comment.body = std::move(body);
  model::Reply reply;
  reply.id = "r1";
  reply.body = "a reply";
  comment.replies.push_back(reply);
  return comment;
}

TEST(CommitStep, NumbersStoredEventsAndGivesTransientOnesTheCursor) {
  StateDriver driver;
  driver.state->lock_store()->cursor = 41;
  // From cursor 41 the comment takes 42, the transient status repeats 42 without using it up, and
  // the page edit takes 43. Only the first and the last reach the log.
  auto events = driver.commit({model::CommentAdded{thread("c1", "hello")}, agent_status(), page_edited()});
  EXPECT_EQ(seqs_of(events), (std::vector<std::uint64_t>{42, 42, 43}));
  auto store = driver.state->lock_store();
  EXPECT_EQ(store->cursor, 43u);
  ASSERT_EQ(store->events.size(), 2u);
  EXPECT_EQ(store->events[0].seq, 42u);
  EXPECT_EQ(store->events[1].seq, 43u);
}

TEST(CommitStep, TransientEventInANewStoreCarriesZero) {
  StateDriver driver;
  EXPECT_EQ(seqs_of(driver.commit({agent_status()})), (std::vector<std::uint64_t>{0}));
  // The transient event before it used no number, so the first stored event still gets 1.
  EXPECT_EQ(seqs_of(driver.commit({page_edited()})), (std::vector<std::uint64_t>{1}));
}

TEST(CommitStep, TransientChangeIsSavedButNotLogged) {
  StateDriver driver;
  model::Session session;
  session.id = "s1";
  commit_state_events(*driver.state, [&](Store&, ChangeList& changes) {
    changes.push("s1", std::nullopt, model::SessionUpdated{session});
  });
  // The cursor stays at 0 because nothing was logged, yet the file must exist: saving does not
  // depend on the log.
  EXPECT_EQ(driver.state->lock_store()->cursor, 0u);
  EXPECT_TRUE(driver.state->lock_store()->events.empty());
  EXPECT_TRUE(driver.file_text().has_value()) << "saved on the committing thread before the saver runs";
}

TEST(CommitStep, SkipSaveWithNothingLoggedLeavesTheFileAlone) {
  StateDriver driver;
  // Progress is transient like the session update above, but it asks for no save: listeners get
  // it, while the file and the dirty flag stay as they were.
  publish_http_progress(*driver.state, "s1", "d1", "api.http#3", "get-user", {});
  EXPECT_FALSE(driver.file_text().has_value());
  EXPECT_FALSE(driver.state->dirty);
  EXPECT_TRUE(driver.state->lock_store()->events.empty());
  EXPECT_EQ(driver.received().size(), 1u);
}

TEST(CommitStep, ChangeIsOnDiskWhenTheCommitReturns) {
  StateDriver driver;
  driver.commit({page_edited("plan")});
  // No saver was started, so only the commit itself can have written this file.
  auto saved = persist::load_store(driver.state_file());
  EXPECT_EQ(saved.cursor, 1u);
  ASSERT_EQ(saved.events.size(), 1u);
  EXPECT_EQ(std::get<model::PageEdited>(saved.events[0].payload).page, "plan");
}

TEST(CommitStep, FailedChangeLeavesCursorLogFileAndListenersUntouched) {
  StateDriver driver;
  driver.commit({page_edited()});
  const auto file_before = driver.file_text();
  // Without a file here, the later comparison could pass by matching two empty values.
  ASSERT_TRUE(file_before.has_value());
  // This copies the whole store, so the comparison below covers each field and not just the
  // cursor.
  const auto store_before = *driver.state->lock_store();

  EXPECT_THROW(commit_state_events(*driver.state,
                                   [&](Store& store, ChangeList& changes) {
                                     // The change is pushed before the throw, so the commit
                                     // already has something to number and send and must drop it.
                                     // The store has no documents, which makes the throw certain.
                                     changes.push(std::nullopt, "d1", page_edited("other"));
                                     if (store.documents.empty()) throw Error("unknown document `d9`");
                                     store.cursor = 99;
                                   }),
               Error);

  EXPECT_EQ(*driver.state->lock_store(), store_before);
  EXPECT_EQ(driver.file_text(), file_before);
  EXPECT_FALSE(driver.state->dirty);
  EXPECT_TRUE(driver.received().empty());
  // The lock is free again and the state keeps working.
  EXPECT_EQ(seqs_of(driver.commit({page_edited()})), (std::vector<std::uint64_t>{2}));
}

TEST(CommitStep, ReturnsWhatTheChangeReturns) {
  StateDriver driver;
  auto id = commit_state_events(*driver.state, [](Store& store, ChangeList&) {
    // The document counter starts at 0 and is raised before use, which gives d1. No change is
    // pushed: the result does not depend on there being an event.
    return "d" + std::to_string(++store.counters.document);
  });
  EXPECT_EQ(id, "d1");
}

TEST(EventLog, KeepsTheLastFiveThousand) {
  Store store;
  // One event more than the log holds, so exactly the oldest, number 1, falls out and the front is
  // 2.
  for (int i = 0; i < 5001; ++i) {
    // A fresh list each round, or the events of earlier rounds would be numbered and logged again.
    ChangeList changes;
    changes.push(std::nullopt, std::nullopt, page_edited());
    number_and_log(store, changes);
  }
  ASSERT_EQ(store.events.size(), 5000u);
  EXPECT_EQ(store.events.front().seq, 2u);
  EXPECT_EQ(store.events.back().seq, 5001u);
  // The cursor counts all events ever numbered, not those still in the log, so dropping old ones
  // never makes a number come back.
  EXPECT_EQ(store.cursor, 5001u);
}

TEST(EventLog, LogsConversationsReducedAndBroadcastsThemWhole) {
  StateDriver driver;
  auto events = driver.commit({model::CommentAdded{thread("c1", "hello")}});
  ASSERT_EQ(events.size(), 1u);
  const model::Comment& sent = *std::get<model::CommentAdded>(events[0].payload).comment;
  EXPECT_EQ(sent.body, "hello");
  EXPECT_EQ(sent.replies.size(), 1u);
  const model::Comment& logged = *std::get<model::CommentAdded>(driver.state->lock_store()->events[0].payload).comment;
  // The log's copy loses its body and replies while the event sent out keeps both, so the
  // reduction must work on a copy and not on the comment that listeners share.
  EXPECT_EQ(logged.body, "");
  EXPECT_TRUE(logged.replies.empty());
}

TEST(EventLog, ReplyOfACommentRepliedEventStaysWhole) {
  Store store;
  ChangeList changes;
  model::Reply reply;
  reply.id = "r2";
  reply.body = "the reply";
  changes.push(std::nullopt, "d1", model::CommentReplied{thread("c1", "hello"), reply});
  number_and_log(store, changes);
  const auto& logged = std::get<model::CommentReplied>(store.events[0].payload);
  // The reply is what this event says beyond its thread, so it is logged in full; only the thread
  // is cut down.
  EXPECT_EQ(logged.reply, reply);
  EXPECT_EQ(logged.comment->body, "");
}

TEST(PageRename, FavoritesAndReadingFollowTheNewKey) {
  StateDriver driver;
  {
    // The block releases the lock before the commits below, which need it themselves.
    auto store = driver.state->lock_store();
    model::Document document;
    document.id = "d3";
    // The key stands twice, with another between, to show that each occurrence is renamed in place
    // and neither order nor duplicates are lost.
    document.favorites = {"a", "c", "a"};
    document.reading.emplace();
    document.reading->page = "a";
    store->documents.push_back(document);
  }
  model::PageRenamed renamed;
  renamed.page = "b";
  driver.commit({renamed}, std::nullopt, "d3");  // no `previous`: nothing moves
  EXPECT_EQ(driver.state->lock_store()->documents[0].favorites, (std::vector<std::string>{"a", "c", "a"}));
  renamed.previous = "a";
  // With the old key given, a, c, a becomes b, c, b and the page being read moves from a to b.
  driver.commit({renamed}, std::nullopt, "d3");
  auto store = driver.state->lock_store();
  EXPECT_EQ(store->documents[0].favorites, (std::vector<std::string>{"b", "c", "b"}));
  EXPECT_EQ(store->documents[0].reading->page, "b");
}

}  // namespace
}  // namespace zenip::server::testing
