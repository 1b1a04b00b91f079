// clock::wait_until: a condition variable's wait on the Env's clock. Under a clock a
// test moves it ends when the test passes its deadline, and not before, however much
// real time goes by; it ends at once when what it waits for holds; and an alarm that
// rings after the wait has ended reaches nothing.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

#include "core/env.hpp"
#include "support/fake_clock.hpp"

namespace zenip {
namespace {

using std::chrono::hours;

struct Waited {
  std::mutex mutex;
  std::condition_variable wake;
  bool ready = false;
};

TEST(EnvClockWait, EndsWhenTheTestClockPassesItsDeadline) {
  testing::FakeClock time;
  UseEnv in_use(time);
  Waited waited;
  const auto deadline = clock::steady_now() + hours(1);
  auto answer = std::async(std::launch::async, [&] {
    std::unique_lock lock(waited.mutex);
    return clock::wait_until(waited.wake, lock, deadline, [&] { return waited.ready; });
  });
  ASSERT_TRUE(time.wait_for_wait_due(deadline)) << "the wait set no alarm on the test's clock";
  time.advance(hours(1) - std::chrono::seconds(1));
  EXPECT_EQ(answer.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout) << "ended before its deadline";
  time.advance(std::chrono::seconds(1));
  EXPECT_FALSE(answer.get());
}

TEST(EnvClockWait, EndsWhenWhatItWaitsForHolds) {
  testing::FakeClock time;
  UseEnv in_use(time);
  auto waited = std::make_unique<Waited>();
  const auto deadline = clock::steady_now() + hours(1);
  auto answer = std::async(std::launch::async, [&] {
    std::unique_lock lock(waited->mutex);
    return clock::wait_until(waited->wake, lock, deadline, [&] { return waited->ready; });
  });
  ASSERT_TRUE(time.wait_for_wait_due(deadline));
  {
    std::lock_guard lock(waited->mutex);
    waited->ready = true;
  }
  waited->wake.notify_all();
  EXPECT_TRUE(answer.get());
  // The alarm, still kept by the clock, rings after its wait and what it woke are gone.
  waited.reset();
  time.advance(hours(2));
}

TEST(EnvClockWait, ADeadlineAlreadyPastEndsAtOnce) {
  testing::FakeClock time;
  UseEnv in_use(time);
  Waited waited;
  std::unique_lock lock(waited.mutex);
  EXPECT_FALSE(clock::wait_until(waited.wake, lock, clock::steady_now(), [&] { return waited.ready; }));
  EXPECT_TRUE(lock.owns_lock());
  waited.ready = true;
  EXPECT_TRUE(clock::wait_until(waited.wake, lock, clock::steady_now() + hours(1), [&] { return waited.ready; }));
}

TEST(EnvClockWait, OnTheRealClockADeadlinePastEndsAtOnce) {
  Waited waited;
  std::unique_lock lock(waited.mutex);
  EXPECT_FALSE(clock::wait_until(waited.wake, lock, clock::steady_now(), [&] { return waited.ready; }));
  std::condition_variable_any any;
  EXPECT_FALSE(clock::wait_until(any, lock, clock::steady_now(), [&] { return waited.ready; }));
}

}  // namespace
}  // namespace zenip
