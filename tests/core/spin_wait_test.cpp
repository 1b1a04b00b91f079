// spin_until_set: the short watch before a blocking wait sees a flag set now or by
// another thread, gives up when its time is spent, and never watches under a clock
// that a test moves (whose time would not run out).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "core/env.hpp"
#include "core/spin_wait.hpp"
#include "support/fake_clock.hpp"

namespace zenip {
namespace {

using std::chrono::microseconds;

TEST(SpinWait, AFlagAlreadySetIsSeenAtOnce) {
  std::atomic<bool> flag{true};
  EXPECT_TRUE(spin_until_set(flag, microseconds(0)));
}

TEST(SpinWait, SeesTheFlagAnotherThreadSets) {
  std::atomic<bool> flag{false};
  std::thread setter([&] { flag.store(true, std::memory_order_release); });
  // The budget only bounds a broken run: the setter is due at once.
  EXPECT_TRUE(spin_until_set(flag, std::chrono::seconds(60)));
  setter.join();
}

TEST(SpinWait, GivesUpOnceItsTimeIsSpent) {
  std::atomic<bool> flag{false};
  const auto started = clock::steady_now();
  EXPECT_FALSE(spin_until_set(flag, microseconds(500)));
  EXPECT_GE(clock::steady_now() - started, microseconds(500));
}

TEST(SpinWait, DoesNotWatchUnderAClockATestMoves) {
  testing::FakeClock still;
  UseEnv in_use(still);
  std::atomic<bool> flag{false};
  // An hour that never passes: a watch would never end by the clock.
  EXPECT_FALSE(spin_until_set(flag, std::chrono::hours(1)));
  flag.store(true);
  EXPECT_TRUE(spin_until_set(flag, std::chrono::hours(1)));
}

}  // namespace
}  // namespace zenip
