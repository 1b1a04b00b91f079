// The agent state refresh on records in memory: delegates joining threads, states
// from terminal status and requests, asking threads, done-here stamps and the one
// `agent_done_here` per completion.
#include <gtest/gtest.h>

#include "server/sessions/agent_states.hpp"
#include "server/sessions/thread_tests.hpp"
#include "support/scoped.hpp"

namespace zenip::server {
namespace {

// Feeds hand-made sessions and threads to the agent refresh and the done-here verdict, with no
// server behind them. Times are small offsets passed in as the current moment, so the tests decide
// exactly what is older, equal or newer. A refresh rewrites the session and threads in place,
// appends its events to one shared change list and returns whether it changed something. Several
// tests therefore refresh repeatedly on the same records to follow an agent from one state to the
// next.
time::Timestamp at(std::int64_t seconds) { return time::Timestamp::from_unix(1'700'000'000 + seconds); }

// Everyone joins at 100, so a message at 50 lies before the join and one at 100 exactly on it.
// Tests that need another moment overwrite the field.
model::Collaborator agent(std::string name, model::Role role, std::optional<std::string> status = std::nullopt) {
  model::Collaborator c;
  c.name = std::move(name);
  c.role = role;
  c.agent.status = std::move(status);
  c.joined_at = at(100);
  return c;
}

model::Comment thread(std::string id, time::Timestamp created) {
  model::Comment t;
  t.id = std::move(id);
  t.session_id = "s1";
  t.document_id = "d1";
  t.created_at = created;
  return t;
}

model::Reply reply(model::Author author, std::optional<std::string> collaborator, std::vector<std::string> to,
                   time::Timestamp created) {
  model::Reply r;
  r.author = author;
  r.collaborator = std::move(collaborator);
  r.to = std::move(to);
  r.created_at = created;
  return r;
}

class AgentStates : public ::testing::Test {
 protected:
  AgentStates() { session.id = "s1"; }
  bool refresh(std::int64_t now) { return refresh_session_agents(session, threads, at(now), changes); }
  // The change list is not emptied between refreshes, so this counts everything since the test
  // began or since it last cleared the events.
  std::size_t events_of(std::string_view kind) const {
    std::size_t n = 0;
    for (const auto& e : changes.events) n += model::kind_of(e.payload) == kind;
    return n;
  }
  model::Session session;
  std::vector<model::Comment> threads;
  ChangeList changes;
  zenip::testing::ScopedEnv flags_home_{"ZENIP_HOME", "/nonexistent-zenip-home"};
};

TEST_F(AgentStates, ADelegateJoinsTheFirstThreadWrittenToItSinceItJoined) {
  session.collaborators.push_back(agent("m3", model::Role::delegate));
  threads.push_back(thread("c1", at(50)));
  threads[0].to = {"m3"};  // before it joined: does not count
  threads.push_back(thread("c2", at(60)));
  threads[1].replies.push_back(reply(model::Author::user, std::nullopt, {"m3"}, at(100)));  // exactly when it joined
  threads.push_back(thread("c3", at(60)));
  threads[2].replies.push_back(reply(model::Author::user, std::nullopt, {"m3"}, at(100)));  // a tie: c2 was first
  // c1 was written at 50, before the join at 100, and drops out. c2 and c3 both have a message at
  // 100, so their order in the list decides.
  EXPECT_TRUE(refresh(200));
  EXPECT_EQ(session.collaborators[0].thread, "c2");
  ASSERT_EQ(threads[1].notices.size(), 1u);
  EXPECT_EQ(threads[1].notices[0].kind, model::NoticeKind::joined);
  // The notice carries the time of the message that brought the delegate in, not the 200 of the
  // refresh.
  EXPECT_EQ(threads[1].notices[0].at, at(100));
  EXPECT_TRUE(threads[2].notices.empty());
  // Only the thread that gained a notice is announced; c1 and c3 stay silent.
  EXPECT_EQ(events_of("comment_updated"), 1u);
}

TEST_F(AgentStates, StatesFollowRequestsRolesAndTheTerminal) {
  struct Case {
    model::Role role;
    std::optional<std::string> status;
    bool request;
    std::optional<model::AgentState> state;
  };
  // An open request turns an idle agent into an asking one, and a subagent counts as working even
  // when the terminal says idle. A status word the refresh does not know gives no state at all,
  // the same as having no status.
  const Case cases[] = {
      {model::Role::lead, "working", false, model::AgentState::working},
      {model::Role::lead, "blocked", false, model::AgentState::asking},
      {model::Role::lead, "idle", false, model::AgentState::idle},
      {model::Role::lead, "done", false, model::AgentState::idle},  // nothing unseen
      {model::Role::lead, "idle", true, model::AgentState::asking},
      {model::Role::subagent, "idle", false, model::AgentState::working},
      {model::Role::lead, "thinking", false, std::nullopt},
      {model::Role::lead, std::nullopt, false, std::nullopt},
  };
  for (const auto& c : cases) {
    // A fresh record for each case, so no state, request or time stamp from the previous case can
    // leak into the next.
    session.collaborators = {agent("a", c.role, c.status)};
    if (c.request) session.collaborators[0].request = model::PermissionRequest{};
    refresh(200);
    EXPECT_EQ(session.collaborators[0].state, c.state) << c.status.value_or("none");
  }
}

TEST_F(AgentStates, DoneNeedsAnUnseenMessageAndActiveMarksOnlyAroundActiveStates) {
  session.collaborators.push_back(agent("lead", model::Role::lead, "done"));
  threads.push_back(thread("c1", at(10)));
  // Written at 150 in a thread that was never seen, which is what lets the terminal's "done" stand
  // as done.
  threads[0].replies.push_back(reply(model::Author::agent, "lead", {}, at(150)));
  EXPECT_TRUE(refresh(200));
  // This reference stays valid because nothing is added to the collaborators for the rest of the
  // test.
  auto& lead = session.collaborators[0];
  EXPECT_EQ(lead.state, model::AgentState::done);
  // The state dates from the refresh that noticed it, not from the reply at 150.
  EXPECT_EQ(lead.state_since, at(200));
  EXPECT_EQ(lead.active_at, std::nullopt);  // done is not active
  // Seen at 160, after the reply at 150, so nothing is unseen. The terminal still says "done", yet
  // the agent falls back to idle.
  threads[0].seen_at = at(160);
  EXPECT_TRUE(refresh(300));
  EXPECT_EQ(lead.state, model::AgentState::idle);
  EXPECT_EQ(lead.active_at, std::nullopt);
  lead.agent.status = "working";
  EXPECT_TRUE(refresh(400));
  EXPECT_EQ(lead.active_at, at(400));
  EXPECT_EQ(lead.active_by, "herdr: working");
  // Without a status the state disappears. The active time still moves to 500, the moment the
  // agent was found to have stopped working, while the text saying what it was busy with is
  // cleared.
  lead.agent.status.reset();
  EXPECT_TRUE(refresh(500));
  EXPECT_EQ(lead.state, std::nullopt);
  EXPECT_EQ(lead.active_at, at(500));  // it left an active state
  EXPECT_EQ(lead.active_by, std::nullopt);
  // The passing of time alone is no change: with the same status, threads and state the refresh
  // returns false and touches no stamp.
  EXPECT_FALSE(refresh(600));  // nothing new
}

TEST_F(AgentStates, StartingEndsWhenItWorksAndEphemeralAfterTheWindow) {
  // The window is one second and the agent joined at 100. At 100 its age is zero and it stays
  // ephemeral; at 101 its age is exactly 1000 ms, which is already enough to end it.
  zenip::testing::ScopedEnv window("ZENIP_EPHEMERAL_MS", "1000");
  session.collaborators.push_back(agent("a", model::Role::lead, "working"));
  session.collaborators[0].starting = at(90);
  session.collaborators[0].ephemeral = true;
  session.collaborators[0].joined_at = at(100);
  refresh(100);
  // The starting mark goes as soon as the agent is seen working, whatever its age.
  EXPECT_EQ(session.collaborators[0].starting, std::nullopt);
  EXPECT_TRUE(session.collaborators[0].ephemeral);  // younger than the window
  EXPECT_TRUE(refresh(101));
  EXPECT_FALSE(session.collaborators[0].ephemeral);
}

TEST_F(AgentStates, AnAskingAgentWaitsInItsOwnOrItsParentsThread) {
  session.collaborators.push_back(agent("lead", model::Role::lead, "idle"));
  session.collaborators.push_back(agent("sub", model::Role::delegate, "blocked"));
  session.collaborators[1].parent = "lead";
  threads.push_back(thread("c1", at(10)));
  threads[0].replies.push_back(reply(model::Author::agent, "lead", {}, at(20)));
  // The working reply marks c1 as the thread the lead is busy in. The sub has no thread of its
  // own, so it borrows this one through its parent.
  threads[0].replies.back().working = true;
  EXPECT_TRUE(refresh(200));
  EXPECT_EQ(session.collaborators[1].asking_in, "c1");  // the parent's working reply
  // The lead is idle, so it waits nowhere, although the thread was found through it.
  EXPECT_EQ(session.collaborators[0].asking_in, std::nullopt);
  session.collaborators[1].agent.status = "working";
  EXPECT_TRUE(refresh(300));
  // The thread is kept only while the agent is asking; going back to work clears it.
  EXPECT_EQ(session.collaborators[1].asking_in, std::nullopt);
}

TEST_F(AgentStates, TheLeadIsToldOnceThatADelegateIsDoneHere) {
  session.collaborators.push_back(agent("m3", model::Role::delegate, "idle"));
  // Set by hand, so the refresh does not have to find a thread for it first. An idle delegate
  // whose only thread is resolved has finished here.
  session.collaborators[0].thread = "c1";
  threads.push_back(thread("c1", at(10)));
  threads[0].status = model::CommentStatus::resolved;
  EXPECT_TRUE(refresh(200));
  EXPECT_EQ(session.collaborators[0].done_here, at(200));
  // Two marks with different lives: the first follows the current verdict, the second remembers
  // that the lead was told and is what stops a repeat.
  EXPECT_EQ(session.collaborators[0].done_here_told, at(200));
  ASSERT_EQ(events_of("agent_done_here"), 1u);
  changes.events.clear();
  EXPECT_FALSE(refresh(300));  // the same verdict tells nothing again
  EXPECT_EQ(events_of("agent_done_here"), 0u);
  // A turn in between (busy) keeps the told mark: done again tells nothing.
  session.collaborators[0].agent.status = "working";
  refresh(400);
  // Being busy withdraws the verdict but leaves the told mark from 200 in place.
  EXPECT_EQ(session.collaborators[0].done_here, std::nullopt);
  EXPECT_EQ(session.collaborators[0].done_here_told, at(200));
  session.collaborators[0].agent.status = "idle";
  refresh(500);
  EXPECT_EQ(events_of("agent_done_here"), 0u);
  // Its thread opens again: both marks go, and the next completion is told.
  threads[0].status = model::CommentStatus::open;
  refresh(600);
  EXPECT_EQ(session.collaborators[0].done_here_told, std::nullopt);
  threads[0].status = model::CommentStatus::resolved;
  refresh(700);
  // The list was cleared after the first event, so this single one belongs to the completion at
  // 700.
  EXPECT_EQ(events_of("agent_done_here"), 1u);
}

TEST_F(AgentStates, AnActivityOrALiveSubagentKeepsADelegateBusy) {
  session.collaborators.push_back(agent("m3", model::Role::delegate, "idle"));
  session.collaborators[0].thread = "c1";
  threads.push_back(thread("c1", at(10)));
  threads[0].status = model::CommentStatus::resolved;
  model::Activity activity;
  activity.collaborator = "m3";
  session.activities.push_back(activity);
  // The thread is resolved and the agent idle, so the activity in its name is all that keeps it
  // from being done.
  EXPECT_EQ(done_here_verdict(session, session.collaborators[0], threads, false), DoneHereVerdict::busy);
  session.activities.clear();
  session.collaborators.push_back(agent("explore", model::Role::subagent));
  session.collaborators[1].parent = "m3";
  EXPECT_EQ(done_here_verdict(session, session.collaborators[0], threads, false), DoneHereVerdict::busy);
  // A subagent that has left no longer holds its parent back. The time given lies before its join
  // at 100, yet it still counts as left.
  session.collaborators[1].left_at = at(5);
  EXPECT_EQ(done_here_verdict(session, session.collaborators[0], threads, false), DoneHereVerdict::done);
  model::QueueEntry entry;
  entry.agent = "m3";
  session.queues.push_back(model::Queue{});
  session.queues[0].entries.push_back(entry);
  // The waiting queue entry is ignored while the last argument is false; with true the same entry
  // makes the delegate busy.
  EXPECT_EQ(done_here_verdict(session, session.collaborators[0], threads, false), DoneHereVerdict::done);
  EXPECT_EQ(done_here_verdict(session, session.collaborators[0], threads, true), DoneHereVerdict::busy);
  threads.push_back(thread("c2", at(20)));
  threads[1].to = {"m3"};  // an open thread that involves it
  // Open work outranks being busy: the queue entry still counts here, but the open thread
  // addressed to the delegate decides.
  EXPECT_EQ(done_here_verdict(session, session.collaborators[0], threads, true), DoneHereVerdict::not_done);
}

TEST(ThreadTests, AddressedUnseenAndInvolved) {
  model::Comment t = thread("c1", at(10));
  t.author = model::Author::agent;
  t.collaborator = "lead";
  model::Notice forwarded;
  forwarded.kind = model::NoticeKind::forwarded;
  forwarded.to = "m3";
  forwarded.at = at(40);
  t.notices.push_back(forwarded);
  model::Notice joined;
  joined.kind = model::NoticeKind::joined;
  joined.agent = "m4";
  joined.at = at(30);
  t.notices.push_back(joined);
  // Starting a thread counts for its own author, at the creation time. The lower bound is
  // inclusive: asking from 10 finds the message at 10, asking from 11 finds nothing.
  EXPECT_EQ(thread_addressed_since(t, "lead", at(10)), at(10));
  EXPECT_EQ(thread_addressed_since(t, "lead", at(11)), std::nullopt);
  // The forwarded notice counts for the agent it was sent to, at the notice's own time rather than
  // the thread's.
  EXPECT_EQ(thread_addressed_since(t, "m3", at(0)), at(40));
  EXPECT_EQ(thread_addressed_since(t, "m4", at(0)), std::nullopt);  // a joined notice never counts
  EXPECT_TRUE(thread_involves(t, "m3"));
  EXPECT_FALSE(thread_involves(t, "m4"));
  EXPECT_TRUE(thread_has_unseen_from(t, "lead"));
  // A look at the same moment as the message is enough for it to count as seen.
  t.seen_at = at(10);
  EXPECT_FALSE(thread_has_unseen_from(t, "lead"));
}

}  // namespace
}  // namespace zenip::server
