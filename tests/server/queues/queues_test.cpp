// The queues of a session: moves, the first agent told with `queue_first`, refusals
// that change nothing, `queue.show`, and the selections the queue tick shares.
#include <gtest/gtest.h>

#include "server/queues/queue_fixture.hpp"

namespace zenip::server::testing {
namespace {

using A = QueueAction;

// The name is trimmed before it is stored, so "  merge " and "merge" are one queue. Nobody held
// the turn before a, hence the event has no `after`, and nobody stands behind.
TEST_F(QueueFixture, FirstJoinMakesTheQueueAndTellsTheAgent) {
  auto result = move("a", A::join, "  merge ", "c1");
  EXPECT_EQ(result.session, "work");
  EXPECT_EQ(result.queue.name, "merge");
  ASSERT_EQ(result.queue.entries.size(), 1u);
  EXPECT_EQ(result.queue.entries[0].thread, "c1");
  ASSERT_TRUE(result.queue.first_since);
  EXPECT_EQ(session().queues.at(0), result.queue);
  auto told = firsts();
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0], (model::QueueFirst{"merge", "a", "c1", {}, std::nullopt}));
}

TEST_F(QueueFixture, JoiningBehindChangesNeitherTheFirstNorItsTime) {
  move("a", A::join);
  // Joining behind must leave this time alone: the overdue limit counts from it, and a reset would
  // let each newcomer extend the first agent's turn.
  const auto since = session().queues[0].first_since;
  advance_clock(60);
  driver.received();
  move("b", A::join);
  auto events = driver.received();
  ASSERT_FALSE(events.empty());
  for (const auto& e : events) EXPECT_EQ(kind_of(e.payload), "session_updated");  // nobody told
  EXPECT_EQ(session().queues[0].first_since, since);
  // Joining again keeps the place; a thread given replaces the entry's thread only.
  move("b", A::join, "merge", "c1");
  move("a", A::join);
  EXPECT_EQ(line(), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(session().queues[0].entries[1].thread, "c1");
  EXPECT_TRUE(firsts().empty());
}

// From a, b, c the move leaves b, c. The event takes its thread from b's own entry, lists c as
// behind, and names in `after` who gave up the turn and how.
TEST_F(QueueFixture, DoneHandsTheTurnToTheNext) {
  move("a", A::join);
  move("b", A::join, "merge", "c1");
  move("c", A::join);
  firsts();
  const auto since = session().queues[0].first_since;
  advance_clock(90);
  auto result = move("a", A::done);
  EXPECT_EQ(line(), (std::vector<std::string>{"b", "c"}));
  ASSERT_TRUE(result.queue.first_since);
  // At least 90 seconds later, not exactly, as the clock may run on between the two moves.
  EXPECT_GE(result.queue.first_since->seconds, since->seconds + 90);
  auto told = firsts();
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0], (model::QueueFirst{"merge", "b", "c1", {"c"}, "a done"}));
  // The event is logged: an agent that waits later still finds it.
  EXPECT_NE(driver.file_text()->find("\"after\": \"a done\""), std::string::npos);
}

// Only two neighbours change places, so a keeps a place in the line. The swap puts b first and
// therefore tells b, just as a `done` would.
TEST_F(QueueFixture, BackSwapsWithTheOneBehind) {
  move("a", A::join);
  move("b", A::join);
  firsts();
  move("a", A::back);
  EXPECT_EQ(line(), (std::vector<std::string>{"b", "a"}));
  auto told = firsts();
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0], (model::QueueFirst{"merge", "b", std::nullopt, {"a"}, "a back"}));
}

// An event follows from a change of the first place, not from a shorter line: b going from a, b, c
// leaves a first.
TEST_F(QueueFixture, LeavingFromTheMiddleTellsNobody) {
  move("a", A::join);
  move("b", A::join);
  move("c", A::join);
  firsts();
  move("b", A::leave);
  EXPECT_EQ(line(), (std::vector<std::string>{"a", "c"}));
  EXPECT_TRUE(firsts().empty());
  // The first leaving is "left".
  move("a", A::leave);
  auto told = firsts();
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].after, "a left");
}

TEST_F(QueueFixture, TheLastEntryLeavingRemovesTheQueue) {
  move("a", A::join);
  move("b", A::join, "deploy");
  firsts();
  auto result = move("a", A::done);
  // The result still names the queue, with no entries and no `first_since`, while the session
  // drops it altogether. A caller can thus report on a queue that is no longer stored.
  EXPECT_EQ(result.queue, (model::Queue{"merge", {}, std::nullopt, false}));
  ASSERT_EQ(session().queues.size(), 1u);
  EXPECT_EQ(session().queues[0].name, "deploy");
  EXPECT_TRUE(firsts().empty());
}

TEST_F(QueueFixture, RefusalsChangeNothing) {
  move("a", A::join);
  move("b", A::join);
  driver.received();
  // A copy of the whole session, so the comparison at the end also catches a changed thread, time
  // or mark, not just a changed order.
  const auto before = session();
  struct Case {
    std::string agent;
    A action;
    std::string name;
    std::string message;
  };
  // The line is a, b throughout. `done` needs the first place, `back` needs somebody behind, and
  // `leave` needs only an entry. A name of blanks is refused after trimming, before any queue is
  // looked up.
  const std::vector<Case> cases{
      {"a", A::join, " \t ", "name the queue, `merge`"},
      {"a", A::done, "deploy", "there is no queue `deploy`"},
      {"b", A::done, "merge", "b is place 2 in queue `merge`, not first; `zenip queue leave merge` takes you out"},
      {"b", A::back, "merge", "b is last in queue `merge`; nobody can go before you"},
      {"c", A::done, "merge", "c is not in queue `merge`"},
      {"c", A::back, "merge", "c is not in queue `merge`"},
      {"c", A::leave, "merge", "c is not in queue `merge`"},
      {"stranger", A::join, "merge", "only an agent of the session stands in its queues; attach first"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(failure([&] { move(c.agent, c.action, c.name); }), c.message) << c.agent << " " << c.name;
  }
  EXPECT_EQ(session().queues, before.queues);
  for (const auto& event : driver.received()) EXPECT_NE(kind_of(event.payload), "queue_first");
}

// The call comes from a's pane but names a subagent, and the entry goes under that name. Taken as
// a's own, it would be a repeated join and the line would stay at one entry.
TEST_F(QueueFixture, ASubagentStandsInItsOwnPlace) {
  move("a", A::join);
  QueueMove m{"merge", A::join, std::nullopt, std::nullopt, pane("w1:p1"), "explore"};
  handle_queue_move(*driver.state, m);
  EXPECT_EQ(line(), (std::vector<std::string>{"a", "explore"}));
}

// The session comes from the caller's pane or from its name. An unknown queue gives an empty list,
// whereas an unknown session is an error.
TEST_F(QueueFixture, ShowListsAllOrTheNamedOne) {
  move("a", A::join);
  move("b", A::join, "deploy");
  auto all = handle_queue_show(*driver.state, std::nullopt, pane("w1:p1"), std::nullopt);
  EXPECT_EQ(all.session, "work");
  ASSERT_EQ(all.queues.size(), 2u);
  EXPECT_EQ(all.queues[1].name, "deploy");
  auto one = handle_queue_show(*driver.state, "work", {}, std::string("deploy"));
  ASSERT_EQ(one.queues.size(), 1u);
  EXPECT_TRUE(handle_queue_show(*driver.state, "work", {}, std::string("nothing")).queues.empty());
  EXPECT_EQ(failure([&] { handle_queue_show(*driver.state, "nowhere", {}, std::nullopt); }),
            "unknown session `nowhere`");
}

// The limit is 1800 full seconds, with nanoseconds counted: 1799.9 is too early, 1800.0 is enough.
// The mark or a missing `first_since` rules a queue out however late it is.
TEST(QueueSelections, OverdueAfterThirtyWholeMinutesOnce) {
  model::Queue queue{"merge", {{"a", std::nullopt, {}}}, time::Timestamp{1000, 0}, false};
  EXPECT_FALSE(queue_overdue_now(queue, {1000 + 1799, 900'000'000}));
  EXPECT_TRUE(queue_overdue_now(queue, {1000 + 1800, 0}));
  queue.overdue = true;
  EXPECT_FALSE(queue_overdue_now(queue, {1000 + 4000, 0}));
  queue.overdue = false;
  queue.first_since.reset();
  EXPECT_FALSE(queue_overdue_now(queue, {1000 + 4000, 0}));
  // From 1000.5 to 2800.4 is 1799.9 seconds. Comparing the seconds fields alone would give 1800
  // and report too soon.
  model::Queue half{"merge", {{"a", std::nullopt, {}}}, time::Timestamp{1000, 500'000'000}, false};
  EXPECT_FALSE(queue_overdue_now(half, {1000 + 1800, 400'000'000}));
}

// An agent counts as departed when no collaborator has its name, or when the one that has it
// carries `left_at`. With no collaborators everyone is departed, and a name comes back once per
// entry, so a appears twice.
TEST(QueueSelections, DepartedAgentsAndTheirEntries) {
  std::vector<model::QueueEntry> entries{{"a", {}, {}}, {"b", {}, {}}, {"a", {}, {}}};
  EXPECT_EQ(departed_agents(entries, {}), (std::vector<std::string>{"a", "b", "a"}));
  model::Collaborator a;
  a.name = "a";
  model::Collaborator b;
  b.name = "b";
  b.left_at = time::Timestamp{5, 0};
  EXPECT_EQ(departed_agents(entries, {a, b}), (std::vector<std::string>{"b"}));
  // Removal goes by name and takes both of a's entries, not just the first.
  auto kept = remove_entries_of(entries, {"a"});
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].agent, "b");
}

}  // namespace
}  // namespace zenip::server::testing
