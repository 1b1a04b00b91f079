// The run loop's wait for its next event keeps the Env's clock: under a clock a test
// moves, a wait until a deadline ends when the test passes it.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <utility>

#include "core/env.hpp"
#include "progress/run_events.hpp"
#include "support/fake_clock.hpp"

namespace zenip::progress {
namespace {

TEST(RunEvents, AWaitUntilADeadlineFollowsTheTestClock) {
  testing::FakeClock time;
  UseEnv in_use(time);
  RunEvents events;
  const auto deadline = clock::steady_now() + std::chrono::hours(1);
  auto waited = std::async(std::launch::async, [&] { return events.wait_until(deadline).has_value(); });
  const bool alarm_set = time.wait_for_wait_due(deadline);
  if (!alarm_set) {  // lets a wait on the real clock go
    RunEvent interrupt;
    interrupt.kind = RunEvent::Kind::interrupted;
    events.push(std::move(interrupt));
  }
  ASSERT_TRUE(alarm_set) << "the wait set no alarm on the test's clock";
  time.advance(std::chrono::hours(1));
  EXPECT_FALSE(waited.get());
}

}  // namespace
}  // namespace zenip::progress
