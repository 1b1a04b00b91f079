// The watch timers: one check per burst of changes, two seconds after the first;
// the human's edits noted as written by the human; a lag schedules every watched
// document.
#include <gtest/gtest.h>

#include <thread>

#include "core/env.hpp"
#include "server/async/runtime.hpp"
#include "server/documents/book_file_writes.hpp"
#include "server/documents/file_watch.hpp"
#include "server/state/lookups.hpp"
#include "server/watches/watch_fixture.hpp"
#include "server/watches/watch_timers.hpp"
#include "server/async/broadcast.hpp"
#include "server/async/signal.hpp"
#include "support/eventually.hpp"
#include "support/fake_clock.hpp"

namespace zenip::server::testing {
namespace {

using Clock = WatchCheckSchedule::Clock;
using std::chrono::milliseconds;

TEST(WatchCheckSchedule, ABurstIsCheckedOnceTwoSecondsAfterItsFirstChange) {
  const Clock::time_point t0{};
  struct Case {
    std::vector<int> changes_ms;  // of d1
    int at_ms;
    std::vector<std::string> due;
  };
  const std::vector<Case> cases{
      {{0, 1500, 1900}, 1999, {}},
      {{0, 1500, 1900}, 2000, {"d1"}},
      {{0}, 3900, {"d1"}},
      {{}, 5000, {}},
  };
  for (const auto& c : cases) {
    WatchCheckSchedule schedule;
    for (int ms : c.changes_ms) schedule.changed("d1", t0 + milliseconds(ms));
    EXPECT_EQ(schedule.take_due(t0 + milliseconds(c.at_ms)), c.due) << c.at_ms;
  }
  WatchCheckSchedule schedule;
  schedule.changed("d2", t0 + milliseconds(500));
  schedule.changed("d1", t0);
  EXPECT_EQ(schedule.next_due(), t0 + milliseconds(2000));
  EXPECT_EQ(schedule.take_due(t0 + milliseconds(3000)), (std::vector<std::string>{"d1", "d2"}));
  EXPECT_TRUE(schedule.empty());
  // A change after its check started makes a new one.
  schedule.changed("d1", t0 + milliseconds(3100));
  EXPECT_EQ(schedule.next_due(), t0 + milliseconds(5100));
}

class WatchTimers : public WatchFixture {
 protected:
  void feed(const std::vector<model::Event>& events) {
    for (const auto& e : events) {
      handle_watch_event(*driver.state, schedule, {std::make_shared<const model::Event>(e), 0}, t0);
    }
  }
  WatchCheckSchedule schedule;
  const Clock::time_point t0{};
};

TEST_F(WatchTimers, OnlyChangesOfWatchedDocumentsAreScheduled) {
  feed(driver.commit({model::DocumentChanged{*find_document_copy(*driver.state, "d1")}}, "s1", "d1"));
  EXPECT_TRUE(schedule.empty());
  add(target("plan"));
  feed(driver.commit({model::DocumentChanged{*find_document_copy(*driver.state, "d1")}}, "s1", "d1"));
  EXPECT_EQ(schedule.take_due(t0 + WatchCheckSchedule::delay), (std::vector<std::string>{"d1"}));
}

TEST_F(WatchTimers, APageEditIsNotedAsTheHumans) {
  add(target("plan", "steps/1"));
  write("plan.md", "# Plan\n\n## Steps\n\nChanged.\n");
  commit_page_edit(*driver.state, "plan", "d1", "s1", book() / "plan.md");
  feed(driver.received());
  auto fired = check();
  ASSERT_EQ(fired.size(), 1u);
  EXPECT_EQ(fired[0].by, "the human");
}

TEST_F(WatchTimers, FallingBehindSchedulesEveryWatchedDocument) {
  add(target("plan"));
  handle_watch_event(*driver.state, schedule, {nullptr, 7}, t0);
  EXPECT_EQ(schedule.take_due(t0 + WatchCheckSchedule::delay), (std::vector<std::string>{"d1"}));
}

// The task itself, on a real runtime and a clock the test moves: the human's save
// through the pages, then the change of the book, are told about when the check's
// delay has passed, as the human's, and not before.
TEST_F(WatchTimers, TheRunningTimersTellTheHumansEdit) {
  add(target("plan", "steps/1"));
  zenip::testing::FakeClock clock;
  UseEnv use(clock);
  async::Runtime runtime(2, 1);
  const auto listening = driver.state->events->receiver_count();
  start_watch_timers(driver.state, runtime);
  // The task hears only what is sent after it subscribed.
  zenip::testing::eventually([&] { return driver.state->events->receiver_count() > listening; });
  ASSERT_GT(driver.state->events->receiver_count(), listening);
  driver.received();
  const auto began = clock.steady_now();
  write("plan.md", "# Plan\n\n## Steps\n\nChanged by the human.\n");
  commit_page_edit(*driver.state, "plan", "d1", "s1", book() / "plan.md");
  reload_changed_documents(*driver.state, book() / "plan.md");
  const auto fired_events = [&] {
    std::vector<model::WatchFired> fired;
    for (const auto& event : driver.received()) {
      if (const auto* f = std::get_if<model::WatchFired>(&event.payload)) fired.push_back(*f);
    }
    return fired;
  };
  ASSERT_TRUE(clock.wait_for_wait_due(began + WatchCheckSchedule::delay)) << "the check was never scheduled";
  clock.advance(WatchCheckSchedule::delay - std::chrono::milliseconds(1));
  EXPECT_TRUE(fired_events().empty()) << "told before the delay passed";
  clock.advance(std::chrono::milliseconds(1));
  std::vector<model::WatchFired> fired;
  zenip::testing::eventually([&] {
    fired = fired_events();
    return !fired.empty();
  });
  ASSERT_EQ(fired.size(), 1u);
  EXPECT_EQ(fired[0].by, "the human");
  EXPECT_EQ(fired[0].diff, "-First step.\n+Changed by the human.\n");
  driver.state->shutdown->notify_all();
}

}  // namespace
}  // namespace zenip::server::testing
