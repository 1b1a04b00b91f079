// The queues' tick: agents that left lose their places, and a turn held 30 minutes is
// reported once to the lead.
#include <gtest/gtest.h>

#include "server/queues/queue_tick.hpp"
#include "server/queues/queue_fixture.hpp"

namespace zenip::server::testing {
namespace {

using A = QueueAction;

// Calls the tick directly, so a test decides when it runs and moves time with `advance_clock`.
// Agents leave by an edit of the store, which leaves their queue entries for the tick to find.
// Reading events empties the driver's list, so each test drains what its setup caused before it
// looks at what the tick sent.
class QueueTick : public QueueFixture {
 protected:
  void tick(bool wait_conditions = false) { check_queues_at(*driver.state, server_now(), wait_conditions); }

  void leave_session(const std::string& name) {
    commit_state_events(*driver.state, [&](Store& store, ChangeList&) {
      for (auto& c : session_in_store(store, "s1")->collaborators) {
        if (c.name == name) c.left_at = server_now();
      }
    });
    driver.received();
  }

  std::vector<model::QueueOverdue> overdues() {
    std::vector<model::QueueOverdue> out;
    for (const auto& event : driver.received()) {
      if (const auto* overdue = std::get_if<model::QueueOverdue>(&event.payload)) out.push_back(*overdue);
    }
    return out;
  }
};

// The line is b, c, a. Without b it is c, a: c is told, with a behind it and no thread, because c
// joined without one.
TEST_F(QueueTick, AFirstAgentThatLeftHandsTheTurnOn) {
  move("b", A::join, "merge", "c1");
  move("c", A::join);
  move("a", A::join);
  firsts();
  leave_session("b");
  tick();
  EXPECT_EQ(line(), (std::vector<std::string>{"c", "a"}));
  auto told = firsts();
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0], (model::QueueFirst{"merge", "c", std::nullopt, {"a"}, "b left"}));
}

TEST_F(QueueTick, TheLastAgentLeavingRemovesTheQueue) {
  move("b", A::join);
  leave_session("b");
  tick();
  EXPECT_TRUE(session().queues.empty());
}

TEST_F(QueueTick, ATurnHeldThirtyMinutesIsReportedOnceToTheLead) {
  move("b", A::join, "merge", "c1");
  move("c", A::join);
  // A copy, kept because the report must carry the time the turn began, not the time of the tick.
  const auto since = *session().queues[0].first_since;
  driver.received();
  // One second short of the limit of 1800; the next step adds the missing one.
  advance_clock(1799);
  tick();
  EXPECT_TRUE(driver.received().empty()) << "a tick with nothing to do commits nothing";
  advance_clock(1);
  tick();
  EXPECT_TRUE(session().queues[0].overdue);
  auto reported = overdues();
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_EQ(reported[0], (model::QueueOverdue{"merge", "b", "c1", since}));
  // The turn is now 2400 seconds old, but the `overdue` mark set by the earlier tick keeps it from
  // being reported again.
  advance_clock(600);
  tick();
  EXPECT_TRUE(overdues().empty());
  // The next first agent's turn starts the clock anew.
  move("b", A::done);
  EXPECT_FALSE(session().queues[0].overdue);
}

// The lead is a, who has left. The mark is set all the same, so it does not show that a report
// went out.
TEST_F(QueueTick, WithoutALeadTheQueueIsMarkedButNobodyIsTold) {
  move("b", A::join);
  leave_session("a");
  advance_clock(1800);
  tick();
  EXPECT_TRUE(session().queues[0].overdue);
  EXPECT_TRUE(overdues().empty());
}

TEST_F(QueueTick, WithWaitConditionsOnNoQueueIsMarked) {
  move("b", A::join);
  advance_clock(3600);
  tick(true);
  EXPECT_FALSE(session().queues[0].overdue);
  EXPECT_TRUE(overdues().empty());
}

}  // namespace
}  // namespace zenip::server::testing
