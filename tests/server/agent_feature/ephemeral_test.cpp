// Ephemeral agents settled by time alone: the ephemeral time read from
// ZENIP_EPHEMERAL_MS, the sessions whose ephemeral agents' time is up, and the
// notifier's tick that settles them without any other change touching them.
#include <gtest/gtest.h>

#include "server/agent_feature/roster_fixture.hpp"
#include "server/notify/notifier.hpp"
#include "server/sessions/ephemeral.hpp"
#include "support/scoped.hpp"

namespace zenip::server::testing {
namespace {

using namespace std::chrono_literals;

// Gives agents a join time in the past instead of waiting for them to age. With those records the
// tests check the configured time, the choice of sessions with an expired agent, and one notifier
// tick that settles them. The tick is run on a store filled by hand, and its effect is read both
// from the records and from the events it sends.
time::Timestamp before_now(std::chrono::milliseconds ago) {
  time::Timestamp t = server_now();
  // Worked out in signed numbers because it can drop below zero. Going back 600 ms from
  // 200,000,000 ns gives -400,000,000; adding a full second makes 600,000,000, and one second is
  // taken off in return.
  std::int64_t nanos = static_cast<std::int64_t>(t.nanos) - (ago.count() % 1000) * 1'000'000;
  t.seconds -= ago.count() / 1000;
  if (nanos < 0) {
    nanos += 1'000'000'000;
    t.seconds -= 1;
  }
  t.nanos = static_cast<std::uint32_t>(nanos);
  return t;
}

// Ephemeral unless told otherwise, since most cases here need an agent whose time can run out.
model::Collaborator joined(std::string name, model::Role role, std::chrono::milliseconds ago, bool ephemeral = true) {
  model::Collaborator c;
  c.name = std::move(name);
  c.role = role;
  c.ephemeral = ephemeral;
  c.joined_at = before_now(ago);
  return c;
}

TEST(EphemeralTimeout, ReadFromTheEnvironmentEachTime) {
  // A sign is accepted, and a negative time is returned as it is. Words, a lone sign, a number
  // with trailing text and an unset variable all fall back to 30 seconds.
  const std::vector<std::pair<const char*, std::chrono::milliseconds>> cases{
      {"500", 500ms}, {"+250", 250ms}, {"-5", -5ms}, {"abc", 30s}, {"-", 30s}, {"12ms", 30s}, {nullptr, 30s},
  };
  for (const auto& [text, expected] : cases) {
    // Set anew for each case within one process, so a value remembered from an earlier call would
    // fail the next comparison.
    zenip::testing::ScopedEnv value("ZENIP_EPHEMERAL_MS", text);
    EXPECT_EQ(ephemeral_timeout(), expected) << (text ? text : "(unset)");
  }
}

class EphemeralAgents : public RosterFixture {
 protected:
  // Holds for each test of the fixture: an agent joined 600 ms ago is past its time, one joined
  // 100 ms ago is not.
  zenip::testing::ScopedEnv window_{"ZENIP_EPHEMERAL_MS", "500"};
};

TEST_F(EphemeralAgents, SessionsWhoseEphemeralAgentsTimeIsUp) {
  struct Case {
    std::string what;
    model::Collaborator agent;
    bool closed;
    bool listed;
  };
  model::Collaborator gone = joined("gone", model::Role::delegate, 600ms);
  // Old enough to be listed, so only its having left keeps it out.
  gone.left_at = server_now();
  const std::vector<Case> cases{
      {"joined 600 ms ago", joined("d", model::Role::delegate, 600ms), false, true},
      {"joined exactly 500 ms ago", joined("d", model::Role::delegate, 500ms), false, true},
      {"joined 400 ms ago", joined("d", model::Role::delegate, 400ms), false, false},
      {"a subagent", joined("sub", model::Role::subagent, 68s), false, true},
      {"in a closed session", joined("d", model::Role::delegate, 68s), true, true},
      {"no longer ephemeral", joined("d", model::Role::delegate, 68s, false), false, false},
      {"left", gone, false, false},
  };
  for (const auto& c : cases) {
    model::Session other;
    other.id = "s1";
    model::Session session;
    session.id = "s2";
    session.closed = c.closed;
    // The lead is just as old as the expired agents but not ephemeral, which shows that age alone
    // does not list a session. One expired agent beside it is enough.
    session.collaborators = {joined("lead", model::Role::lead, 68s, false), c.agent};
    // The empty session s1 goes in first and must not come out; the result holds only the ids that
    // need settling.
    const auto ids = sessions_with_expired_ephemeral({other, session}, server_now());
    EXPECT_EQ(ids, c.listed ? std::vector<std::string>{"s2"} : std::vector<std::string>{}) << c.what;
  }
}

// What one tick settles: each session with an ephemeral agent whose time is up, closed
// ones too, with everything the agent pass derives (a subagent is working); an agent
// younger than the time stays ephemeral, and a session whose only ephemeral agent left
// is not touched.
TEST_F(EphemeralAgents, TheNotifiersTickSettlesThemOnItsOwn) {
  commit_state_events(*driver.state, [&](Store& store, ChangeList&) {
    model::Session& work = *session_in_store(store, "s1");
    work.collaborators.push_back(joined("helper", model::Role::delegate, 68s));
    model::Collaborator sub = joined("sub", model::Role::subagent, 68s);
    // The parent is an expired agent too, so both are settled in the same pass.
    sub.parent = "helper";
    work.collaborators.push_back(sub);
    work.collaborators.push_back(joined("fresh", model::Role::delegate, 100ms));
    model::Session& other = *session_in_store(store, "s2");
    // Closing a session does not exempt it: its expired agent is settled like the others.
    other.closed = true;
    other.collaborators.push_back(joined("late", model::Role::delegate, 68s));
    model::Session quiet;
    quiet.id = "s3";
    quiet.name = "quiet";
    model::Collaborator left = joined("left", model::Role::delegate, 68s);
    left.left_at = server_now();
    quiet.collaborators.push_back(left);
    // Settled by any pass: it would become working.
    model::Collaborator worker = joined("worker", model::Role::delegate, 68s, false);
    // A probe: this status would give the agent a state if the session were refreshed. Finding no
    // state afterwards proves that s3 was passed over.
    worker.agent.status = "working";
    quiet.collaborators.push_back(worker);
    store.sessions.push_back(quiet);
  });
  // Throws away the events of the setup, so that the list gathered below comes from the tick
  // alone.
  driver.received();

  notify::NotifierTicks ticks;
  notify::notifier_tick(*driver.state, ticks);

  const model::Session work = session("s1");
  // The lookup returns a pointer, so it is checked before the lines that read through it.
  ASSERT_NE(named(work, "helper"), nullptr);
  EXPECT_FALSE(named(work, "helper")->ephemeral);
  ASSERT_NE(named(work, "sub"), nullptr);
  EXPECT_FALSE(named(work, "sub")->ephemeral);
  // The state was never set by hand, so it shows that the whole agent pass ran and not just the
  // removal of the ephemeral mark.
  EXPECT_EQ(named(work, "sub")->state, model::AgentState::working);
  ASSERT_NE(named(work, "fresh"), nullptr);
  EXPECT_TRUE(named(work, "fresh")->ephemeral);
  const model::Session other = session("s2");
  EXPECT_FALSE(named(other, "late")->ephemeral);
  const model::Session quiet = session("s3");
  EXPECT_EQ(named(quiet, "worker")->state, std::nullopt);

  std::vector<std::string> updated;
  for (const auto& event : driver.received()) {
    if (std::holds_alternative<model::SessionUpdated>(event.payload)) updated.push_back(event.session_id.value_or(""));
  }
  // One update for each settled session, in store order. A second update for s1, which has two
  // expired agents, or one for s3 would fail here.
  EXPECT_EQ(updated, (std::vector<std::string>{"s1", "s2"}));
}

}  // namespace
}  // namespace zenip::server::testing
