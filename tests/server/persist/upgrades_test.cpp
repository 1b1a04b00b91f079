// The load-time upgrades and the compaction of the event log.
#include "server/persist/upgrades.hpp"

#include <gtest/gtest.h>

#include "core/time.hpp"
#include "model/agents/collaborator.hpp"
#include "model/events/event_comment.hpp"
#include "model/events/event_session.hpp"

namespace zenip::server::persist {
namespace {

// Checks that compaction thins the event log while keeping the numbering, and that the load-time
// upgrades fill in what older data lacks. Each test builds a store, session or agent in memory,
// and most run the function under test on it in place and then compare single fields. The upgrades
// must also be repeatable: a second run over their own result has to leave it as it is.
time::Timestamp stamp(const char* text) { return *time::parse_rfc3339(text); }

model::Event event(std::uint64_t seq, model::EventPayload payload) {
  model::Event e;
  e.seq = seq;
  e.payload = std::move(payload);
  return e;
}

// Body, reply and attachment are all filled, so a compaction that forgets one of them shows. The
// reply is a week newer than the comment, which tells apart the two dates an upgrade could take.
model::Comment thread() {
  model::Comment comment;
  comment.id = "c1";
  comment.body = "text";
  comment.created_at = stamp("2024-05-01T10:00:00Z");
  model::Reply reply;
  reply.id = "r1";
  reply.created_at = stamp("2024-05-08T10:00:00Z");
  comment.replies = {reply};
  comment.attachments.resize(1);
  return comment;
}

TEST(CompactStore, KeepsTheLoggedEventsWithSlimCommentsAndClosesChannelsOfThoseWhoLeft) {
  Store store;
  store.compact_log = false;
  // The cursor lies beyond the last event, number 5, so a cursor worked out again from the events
  // left would not be 9.
  store.cursor = 9;
  store.events.push_back(event(1, model::CommentAdded{thread()}));
  // Numbers 2, 3 and 4 are status events, which compaction drops. The events around them keep 1
  // and 5 and are not renumbered.
  for (std::uint64_t seq = 2; seq < 5; ++seq) store.events.push_back(event(seq, model::AgentStatus{}));
  model::Reply reply;
  reply.id = "r2";
  reply.body = "kept";
  store.events.push_back(event(5, model::CommentReplied{thread(), reply}));
  model::Session session;
  model::Collaborator gone, here;
  // Both collaborators have a channel and only this one has a leaving date, so the date alone
  // decides whose channel is closed.
  gone.channel = model::Notifier{};
  gone.left_at = stamp("2024-05-01T10:00:00Z");
  here.channel = model::Notifier{};
  session.collaborators = {gone, here};
  store.sessions.push_back(session);

  compact_store(store);
  ASSERT_EQ(store.events.size(), 2u);
  EXPECT_EQ(store.events[0].seq, 1u);
  EXPECT_EQ(store.events[1].seq, 5u);
  EXPECT_EQ(store.cursor, 9u);
  const auto& added = std::get<model::CommentAdded>(store.events[0].payload);
  EXPECT_TRUE(added.comment->body.empty() && added.comment->replies.empty() && added.comment->attachments.empty());
  EXPECT_EQ(added.comment->id, "c1");
  // Only the thread copied into an event is slimmed; the reply that the event reports keeps its
  // text.
  EXPECT_EQ(std::get<model::CommentReplied>(store.events[1].payload).reply->body, "kept");
  EXPECT_FALSE(store.sessions[0].collaborators[0].channel);
  EXPECT_TRUE(store.sessions[0].collaborators[1].channel);
  EXPECT_TRUE(store.compact_log);
}

TEST(LoadUpgrades, OldLinksAndReadMarks) {
  Store store;
  store.old_links.reset();
  store.read_tracking = false;
  store.counters.comment = 40;
  store.counters.reply = 12;
  store.comments.push_back(thread());
  apply_load_upgrades(store);
  // The counters at the time of the upgrade, 40 comments and 12 replies, become the mark for old
  // links.
  EXPECT_EQ(store.old_links, (OldLinks{40, 12}));
  // The thread counts as seen up to its newest entry: the reply of 8 May, not the comment of 1
  // May.
  EXPECT_EQ(store.comments[0].seen_at, stamp("2024-05-08T10:00:00Z"));
  EXPECT_TRUE(store.read_tracking);

  Store again = store;
  apply_load_upgrades(again);
  EXPECT_EQ(again, store) << "a second run changes nothing";
}

TEST(LoadUpgrades, ASessionWithOnlyANotifierGainsItsLead) {
  struct Case {
    std::optional<std::string> status;
    std::optional<model::AgentState> state;
  };
  // The older status words map onto fewer states: `blocked` becomes asking, and `done` joins
  // `idle`. An unknown word or none leaves the state empty, yet the lead is still made.
  for (const Case& c : {Case{"working", model::AgentState::working}, Case{"blocked", model::AgentState::asking},
                        Case{"done", model::AgentState::idle}, Case{"idle", model::AgentState::idle},
                        Case{"thinking", std::nullopt}, Case{std::nullopt, std::nullopt}}) {
    model::Session session;
    model::Notifier notifier;
    notifier.target = "w1:p7";
    notifier.agent.label = "Claude Code";
    notifier.agent.status = c.status;
    notifier.attached_at = stamp("2024-05-01T10:00:00Z");
    session.notifier = notifier;
    upgrade_session_notifier(session);
    ASSERT_EQ(session.collaborators.size(), 1u);
    const model::Collaborator& lead = session.collaborators[0];
    EXPECT_EQ(lead.name, "claude");
    EXPECT_EQ(lead.color, model::pick_collaborator_color("claude", {}));
    EXPECT_EQ(lead.role, model::Role::lead);
    EXPECT_EQ(lead.channel, notifier);
    EXPECT_EQ(lead.state, c.state);
    EXPECT_EQ(lead.joined_at, notifier.attached_at);
    // The notifier stays beside the new lead, so the second call finds both and must not add
    // another lead.
    EXPECT_TRUE(session.notifier);
    upgrade_session_notifier(session);
    EXPECT_EQ(session.collaborators.size(), 1u);
  }
}

TEST(LoadUpgrades, CollaboratorBaseNames) {
  model::AgentIdentity agent;
  // Fields are added and none is cleared, so each step shows which one wins: name over kind, kind
  // over label, and `agent` when all are empty.
  EXPECT_EQ(collaborator_base_name(agent), "agent");
  agent.label = "Claude Code";
  EXPECT_EQ(collaborator_base_name(agent), "claude");
  agent.kind = "codex";
  EXPECT_EQ(collaborator_base_name(agent), "codex");
  // Letters are lowered and the space and `#` together become a single dash.
  agent.name = "My Agent #2";
  EXPECT_EQ(collaborator_base_name(agent), "my-agent-2");
}

}  // namespace
}  // namespace zenip::server::persist
