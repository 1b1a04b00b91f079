// Reading the state: event filters, events since a cursor, listeners, status, lookups
// and the refusal messages.
#include <gtest/gtest.h>

#include "core/record.hpp"
#include "server/state/errors.hpp"
#include "server/state/events.hpp"
#include "server/state/lookups.hpp"
#include "server/life/status.hpp"
#include "server/state/state_driver.hpp"

namespace zenip::server::testing {
namespace {

// Fixes the sequence number at 1 and leaves the time at its default, as the filter cases vary only
// kind, session and document.
model::Event event_of(model::EventPayload payload, std::optional<std::string> session = std::nullopt,
                      std::optional<std::string> document = std::nullopt) {
  return model::Event{1, {}, std::move(session), std::move(document), std::move(payload)};
}

// Sets just the id and the document, so the status keeps its default, which handle_status counts
// as open, and the body and replies start empty.
model::Comment thread(std::string id) {
  model::Comment comment;
  comment.id = std::move(id);
  comment.document_id = "d1";
  return comment;
}

TEST(EventFilter, MatchesByKindSessionAndDocument) {
  struct Case {
    EventFilter filter;
    model::Event event;
    bool matches;
  };
  // Each filter lists kinds, session and document, and the parts that are set must all hold. An
  // empty kind list lets page_edited through but not agent_status, which has to be asked for by
  // name. Naming it still leaves the session to agree, so the s2 filter refuses an s1 event. An
  // event without a document fails a filter that names one.
  const Case cases[] = {
      {{{}, "s1", {}}, event_of(model::CommentAdded{}, "s1"), true},
      {{{}, "s1", {}}, event_of(agent_status(), "s1"), false},  // transient, not named
      {{{"agent_status"}, {}, {}}, event_of(agent_status(), "s1"), true},
      {{{"agent_status"}, "s2", {}}, event_of(agent_status(), "s1"), false},
      {{{}, {}, "d2"}, event_of(page_edited()), false},  // carries no document
      {{{}, {}, "d2"}, event_of(page_edited(), {}, "d2"), true},
      {{{"page_created"}, {}, {}}, event_of(page_edited()), false},
      {{{}, {}, {}}, event_of(page_edited()), true},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(event_matches(cases[i].filter, cases[i].event), cases[i].matches) << "case " << i;
  }
}

TEST(EventsSince, GivesLaterLoggedEventsWithTheThreadAsItIsNow) {
  StateDriver driver;
  auto added = thread("c1");
  added.body = "first";
  // Only the added thread is logged, as number 1. agent_status is transient and takes no number,
  // so c2 in the next commit gets 2.
  driver.commit({model::CommentAdded{added}, agent_status()}, "s1", "d1");
  driver.commit({model::CommentAdded{thread("c2")}}, "s1", "d1");
  {
    // Only c1 goes into the store, now with two replies it did not have when its event was logged.
    // The block ends the store guard before events_since is called on the same state.
    auto store = driver.state->lock_store();
    auto now = thread("c1");
    now.body = "first";
    now.replies.resize(2);
    store->comments.push_back(now);  // c2 is gone
  }
  auto events = events_since(*driver.state, 0, {});
  ASSERT_EQ(seqs_of(events), (std::vector<std::uint64_t>{1, 2}));
  // The committed thread had no replies, so a count of two can come only from the thread in the
  // store.
  EXPECT_EQ(std::get<model::CommentAdded>(events[0].payload).comment->replies.size(), 2u);
  EXPECT_EQ(std::get<model::CommentAdded>(events[0].payload).comment->body, "first");
  EXPECT_EQ(std::get<model::CommentAdded>(events[1].payload).comment->body, "") << "a gone thread stays reduced";
  // The cursor is exclusive: 2 is the last logged number, so nothing follows it. Asking for
  // agent_status from 0 finds nothing either, since it was not logged.
  EXPECT_TRUE(events_since(*driver.state, 2, {}).empty());
  EXPECT_TRUE(events_since(*driver.state, 0, {{"agent_status"}, {}, {}}).empty());
}

TEST(Listeners, JoiningAndLeavingAnnounceTheCounts) {
  StateDriver driver;
  // Gives the log one event, so its last number is 1, and drains it from the receiver, so that the
  // loop below meets announcements alone.
  driver.commit({page_edited()});
  {
    // The returned object is the listener's membership, and leaving its scope lowers the count.
    // Both are in during the inner block, then second goes, then first, which gives the counts 1,
    // 2, 1, 0.
    auto first = listener_joined(driver.state);
    {
      auto second = listener_joined(driver.state);
      EXPECT_EQ(driver.state->listeners, 2);
    }
  }
  EXPECT_EQ(driver.state->listeners, 0);
  std::vector<std::uint64_t> counts;
  for (const auto& event : driver.received()) {
    // An announcement carries the number of the last logged event, here 1, and does not advance
    // it.
    EXPECT_EQ(event.seq, 1u);
    counts.push_back(std::get<model::ListenersChanged>(event.payload).count);
  }
  EXPECT_EQ(counts, (std::vector<std::uint64_t>{1, 2, 1, 0}));
  EXPECT_EQ(driver.state->lock_store()->events.size(), 1u) << "announcements are not logged";
}

TEST(Status, CountsWhatIsOpenAtOneMoment) {
  StateDriver driver;
  auto fresh = handle_status(*driver.state);
  EXPECT_EQ(fresh.sessions + fresh.documents + fresh.open_comments + fresh.notifiers + fresh.cursor, 0u);
  EXPECT_EQ(fresh.listeners, 0u);
  EXPECT_EQ(fresh.url, "");
  EXPECT_EQ(fresh.local_url, fresh.url);
  EXPECT_EQ(fresh.socket, driver.home() / "zenip.sock");

  {
    auto store = driver.state->lock_store();
    // The closed session has a notifier as well, so the expected count of one shows that notifiers
    // of closed sessions are left out.
    model::Session open, closed;
    open.id = "s1";
    open.notifier.emplace();
    closed.id = "s2";
    closed.closed = true;
    closed.notifier.emplace();
    store->sessions = {open, closed};
    model::Document shown, hidden;
    hidden.closed = true;
    store->documents = {shown, hidden};
    // Two of these five count as open: c1, which has no page, and c3, which has one page outside
    // archive/. c2 points only at an archived page, and c4 and c5 are out by their status.
    auto no_page = thread("c1");
    auto archived = thread("c2");
    archived.context = {model::ContextPage{"archive/old"}};
    auto live = thread("c3");
    live.context = {model::ContextPage{"archive/old"}, model::ContextPage{"plan"}};
    auto resolved = thread("c4");
    resolved.status = model::CommentStatus::resolved;
    auto pending = thread("c5");
    pending.status = model::CommentStatus::pending;
    store->comments = {no_page, archived, live, resolved, pending};
  }
  // Comes after the block, when the guard on the store is gone. This single logged event makes the
  // cursor 1.
  driver.commit({page_edited()});
  driver.state->set_server_url("http://127.0.0.1:4488");
  // Has to stay in a named variable: a temporary would leave at the end of the statement, and the
  // listener count would be back at 0.
  auto listener = listener_joined(driver.state);
  auto status = handle_status(*driver.state);
  EXPECT_EQ(status.sessions, 1u);
  EXPECT_EQ(status.notifiers, 1u);
  EXPECT_EQ(status.documents, 1u);
  EXPECT_EQ(status.open_comments, 2u);
  EXPECT_EQ(status.listeners, 1u);
  EXPECT_EQ(status.cursor, 1u);
  EXPECT_EQ(status.local_url, "http://127.0.0.1:4488");
  EXPECT_EQ(status.version, "0.7.1");
  EXPECT_EQ(status.started_at, driver.state->started_at);

  auto json = record::to_value(status).as_object();
  std::vector<std::string> keys;
  for (const auto& member : json) keys.emplace_back(member.key());
  // The comparison goes by position, so the order of the JSON members is fixed here as well as
  // their names. A new status field has to be added at its place in this list.
  EXPECT_EQ(keys, (std::vector<std::string>{"version", "commit", "committed", "pid", "url", "local_url", "socket",
                                            "sessions", "documents", "open_comments", "listeners", "notifiers",
                                            "cursor", "started_at", "app_key_required"}));
}

TEST(Lookups, FindCopiesByIdAndPath) {
  StateDriver driver;
  std::filesystem::create_directories(driver.home() / "book");
  {
    auto store = driver.state->lock_store();
    // All three share one path, and only d2 can win it: it is newer than d1, while d3, though the
    // latest at 20, is closed.
    model::Document older, newer, closed;
    older.id = "d1";
    older.path = driver.home() / "book";
    newer = older;
    newer.id = "d2";
    newer.updated_at = time::Timestamp::from_unix(10);
    closed = older;
    closed.id = "d3";
    closed.closed = true;
    closed.updated_at = time::Timestamp::from_unix(20);
    store->documents = {older, newer, closed};
    model::Session session;
    session.id = "s1";
    session.auto_send = false;
    store->sessions = {session};
    store->comments = {thread("c1")};
  }
  // An id finds even a closed document, while a path picks the latest open one. The path takes a
  // detour through .. and must still match the stored form.
  EXPECT_EQ(find_document_copy(*driver.state, "d3")->id, "d3");
  EXPECT_EQ(find_document_copy(*driver.state, (driver.home() / "book" / ".." / "book").string())->id, "d2");
  EXPECT_FALSE(find_document_copy(*driver.state, "d9"));
  EXPECT_EQ(comment_by_id(*driver.state, "c1")->id, "c1");
  // Ids are compared with their case, so C1 is not c1.
  EXPECT_FALSE(comment_by_id(*driver.state, "C1"));
  EXPECT_FALSE(session_auto_send(*driver.state, "s1"));
  // An unknown session counts as sending at once; only a record with auto_send off, such as s1,
  // says otherwise.
  EXPECT_TRUE(session_auto_send(*driver.state, "s9"));
  EXPECT_EQ(session_by_id(*driver.state, "s1")->id, "s1");
}

TEST(Lookups, RecordKeysAndNearestFolders) {
  EXPECT_TRUE(record_key_matches("abc", std::string("abc")));
  // A record may hold several keys parted by semicolons. The key must equal a whole part, so a
  // mere ending, as in xabc, does not match.
  EXPECT_TRUE(record_key_matches("abc", std::string("x;abc")));
  EXPECT_FALSE(record_key_matches("abc", std::string("xabc")));
  EXPECT_FALSE(record_key_matches("abc", std::nullopt));

  zenip::testing::TempDir root;
  // Climbs past the missing sub and new to the root. The flag tells whether the folder found is
  // the file's direct parent: false here, true for a file right under the root.
  auto found = nearest_existing_folder(root / "new" / "sub" / "file.md");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->first, root.path());
  EXPECT_FALSE(found->second);
  EXPECT_TRUE(nearest_existing_folder(root / "file.md")->second);
}

TEST(Lookups, ThreadIsForTheLeadWhenTheHumanNamedNobody) {
  model::Session session;
  session.id = "s1";
  model::Collaborator lead;
  lead.name = "claude";
  lead.role = model::Role::lead;
  session.collaborators = {lead};
  auto c = thread("c1");
  c.session_id = "s1";
  model::Reply asked_other;
  asked_other.author = model::Author::user;
  asked_other.to = {"codex"};
  c.replies = {asked_other};
  // The human's reply names codex, which takes the thread from the lead and gives it to codex,
  // even though the session has no collaborator of that name.
  EXPECT_FALSE(thread_is_for_agent(std::string("claude"), {session}, c));
  EXPECT_TRUE(thread_is_for_agent(std::string("codex"), {session}, c));
  c.replies[0].to.clear();
  EXPECT_TRUE(thread_is_for_agent(std::string("claude"), {session}, c));
  EXPECT_TRUE(thread_is_for_agent(std::nullopt, {session}, c));
}

TEST(Lookups, ThreadIsForTheLeadOfTheFirstSessionOfItsId) {
  auto session_led_by = [](std::string id, std::string lead_name) {
    model::Session session;
    session.id = std::move(id);
    model::Collaborator lead;
    lead.name = std::move(lead_name);
    lead.role = model::Role::lead;
    session.collaborators = {lead};
    return session;
  };
  auto c = thread("c1");
  c.session_id = "s1";
  c.author = model::Author::user;
  struct Case {
    const char* name;
    std::vector<model::Session> sessions;
    const char* agent;
    bool expected;
  };
  // With two records of s1 the first decides, so codex, who leads the second, is refused. Leading
  // a session with another id gives no claim, and when the list lacks the thread's session, even a
  // lead in it is refused.
  const std::vector<Case> cases = {
      {"its session's lead", {session_led_by("s0", "codex"), session_led_by("s1", "claude")}, "claude", true},
      {"another session's lead", {session_led_by("s0", "codex"), session_led_by("s1", "claude")}, "codex", false},
      {"a second record of the id", {session_led_by("s1", "claude"), session_led_by("s1", "codex")}, "codex", false},
      {"the first record of the id", {session_led_by("s1", "claude"), session_led_by("s1", "codex")}, "claude", true},
      {"no session of its id", {session_led_by("s0", "claude")}, "claude", false},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.name);
    EXPECT_EQ(thread_is_for_agent(std::string(each.agent), SessionsById(each.sessions), c), each.expected);
  }
}

TEST(DeliveredReplies, TrailingAgentRepliesHeldBackByAWithheldNotice) {
  auto c = thread("c1");
  auto reply = [](std::string id, model::Author author) {
    model::Reply r;
    r.id = std::move(id);
    r.author = author;
    return r;
  };
  auto withheld = [](std::string id, bool released) {
    model::Notice n;
    n.kind = model::NoticeKind::withheld;
    // The message holds the id of the reply the notice withholds, and an unset released time means
    // it is still held.
    n.message = std::move(id);
    if (released) n.released = time::Timestamp::from_unix(1);
    return n;
  };
  c.replies = {reply("r0", model::Author::agent), reply("r1", model::Author::user), reply("r2", model::Author::agent),
               reply("r3", model::Author::agent)};
  c.notices = {withheld("r0", false), withheld("r2", false), withheld("r3", false)};
  // Only agent replies after the human's last one count, so r0 is out despite its open notice.
  // Releasing r3 leaves r2, and a new reply r4 from the human ends the run, which leaves nothing.
  EXPECT_EQ(released_reply_ids(c), (std::vector<std::string>{"r2", "r3"}));
  c.notices[2].released = time::Timestamp::from_unix(2);
  EXPECT_EQ(released_reply_ids(c), (std::vector<std::string>{"r2"}));
  c.replies.push_back(reply("r4", model::Author::user));
  EXPECT_TRUE(released_reply_ids(c).empty());

  StateDriver driver;
  driver.commit({page_edited()});
  // The replies come from the thread passed in, as the driver's store holds no threads. Each id
  // becomes one event in the order given, and both carry the last logged number, 1.
  auto events = delivery_events(*driver.state, c, {"r2", "r3"});
  EXPECT_EQ(seqs_of(events), (std::vector<std::uint64_t>{1, 1}));
  EXPECT_EQ(std::get<model::CommentReplied>(events[1].payload).reply->id, "r3");
}

TEST(CommentNotices, PostIntoKnownThreadsOnly) {
  Store store;
  store.comments = {thread("c1")};
  ChangeList changes;
  // Four notices go in and two are posted: the one without a thread and the one for the unknown c9
  // are dropped. Each posted notice gives its own event, and the second shows the thread with
  // both.
  add_comment_notices(store, changes, {{"claude", "c1"}, {"codex", std::nullopt}, {"gemini", "c1"}, {"x", "c9"}},
                      time::Timestamp::from_unix(5));
  ASSERT_EQ(changes.events.size(), 2u);
  EXPECT_EQ(std::get<model::CommentUpdated>(changes.events[1].payload).comment->notices.size(), 2u);
  EXPECT_EQ(store.comments[0].notices[0].kind, model::NoticeKind::left);
}

TEST(CommentNotices, ProgressMarksAnAgentActiveAtMostEveryThirtySeconds) {
  model::Session session;
  model::Collaborator gone, here;
  // Two records share the name, as when an agent left and joined again. The search has to pass
  // over the departed one, although it comes first.
  gone.name = here.name = "claude";
  gone.left_at = time::Timestamp::from_unix(1);
  session.collaborators = {gone, here};
  // The mark at 100 opens a window of 30 seconds. At 129.999999999 a new one is refused and the
  // text stays at step 1; at exactly 130 it is taken.
  EXPECT_TRUE(mark_agent_active(session, "claude", "step 1", time::Timestamp::from_unix(100)));
  EXPECT_FALSE(session.collaborators[0].active_at) << "the departed one is never marked";
  EXPECT_FALSE(mark_agent_active(session, "claude", "step 2", time::Timestamp::from_unix(129, 999'999'999)));
  EXPECT_EQ(session.collaborators[1].active_by, "step 1");
  EXPECT_TRUE(mark_agent_active(session, "claude", "step 3", time::Timestamp::from_unix(130)));
  EXPECT_EQ(session.collaborators[1].active_by, "step 3");
  EXPECT_FALSE(mark_agent_active(session, "codex", "x", time::Timestamp::from_unix(500)));
}

TEST(RefusalMessages, ReadTheSameEverywhere) {
  EXPECT_EQ(unknown_comment_error("c9").message(), "unknown comment `c9`");
  // Steps and blocks are passed counted from 0 and printed counted from 1: 0 reads as step 1, and
  // 1 as block 2.
  EXPECT_EQ(run_has_no_step_error("p1", 0).message(), "run `p1` has no step 1");
  EXPECT_EQ(no_questions_block_error("c1", 1, "r2").message(), "`c1` has no questions block 2 in `r2`");
  EXPECT_EQ(no_block_key_or_heading_error("plan", "x", "d1").message(),
            "`plan` has no block, key or heading `x`, `zenip page show d1 plan` lists them");
  EXPECT_EQ(target_block_missing_error("plan", "x", "d1").message(),
            "page `plan` has no block `x`. `zenip page show d1 plan` lists them");
  EXPECT_EQ(book_has_no_page_error("/b", "p").message(),
            "the book /b has no page `p`; `zenip page list /b` names them");
}

}  // namespace
}  // namespace zenip::server::testing
