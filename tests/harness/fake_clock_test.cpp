// The clock tests move: time stands until advanced, both clocks together; the timed
// waits end in deadline order when an advance passes them; files stay the real ones.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "core/env.hpp"
#include "core/time.hpp"
#include "support/fake_clock.hpp"
#include "support/scoped.hpp"

namespace zenip::testing {
namespace {

using namespace std::chrono_literals;

TEST(FakeClock, StandsStillUntilAdvancedAndMovesBothClocksTogether) {
  // Read before the fake clock exists, so that its starting time cannot be earlier.
  const auto real_before = std::chrono::system_clock::now();
  FakeClock clock;
  UseEnv use(clock);
  EXPECT_FALSE(env().real_time());
  const auto system = clock::system_now();
  const auto steady = clock::steady_now();
  EXPECT_GE(system, real_before) << "it starts at the real time";
  EXPECT_LT(system - real_before, 1min);
  // Real time has passed since the first reading, yet the same value must come back.
  EXPECT_EQ(clock::system_now(), system);
  EXPECT_EQ(clock::steady_now(), steady);
  clock.advance(90s);
  EXPECT_EQ(clock::system_now() - system, 90s);
  EXPECT_EQ(clock::steady_now() - steady, 90s);
  // Taken after the advance, so a stamp read from the real clock would be about 90 seconds behind.
  const auto since = std::chrono::duration_cast<std::chrono::seconds>(clock::system_now().time_since_epoch());
  EXPECT_EQ(time::Timestamp::now().seconds, since.count()) << "the stamps read the same clock";
}

TEST(FakeClock, AnAdvanceWakesTheWaitsItPassesInDeadlineOrder) {
  FakeClock clock;
  const auto start = clock.steady_now();
  std::vector<std::string> woken;
  // The waits are set out of order, and two share a deadline; those two must end in the order they
  // were set.
  clock.call_at(start + 3s, [&] { woken.push_back("3s"); });
  clock.call_at(start + 1s, [&] { woken.push_back("1s"); });
  clock.call_at(start + 2s, [&] { woken.push_back("2s"); });
  clock.call_at(start + 1s, [&] { woken.push_back("1s again"); });
  EXPECT_EQ(clock.waiting(), 4u);
  clock.advance(999ms);
  EXPECT_TRUE(woken.empty());
  // 999 ms and 1001 ms make exactly 2 s, so a deadline equal to the new time counts as passed, and
  // only the wait at 3 s is left.
  clock.advance(1001ms);
  EXPECT_EQ(woken, (std::vector<std::string>{"1s", "1s again", "2s"}));
  EXPECT_EQ(clock.waiting(), 1u);
  // A wait whose deadline has come already ends at once, as a timer set in the past.
  clock.call_at(start, [&] { woken.push_back("past"); });
  EXPECT_EQ(woken.back(), "past");
}

TEST(FakeClock, AWakeThatSetsTheNextWaitIsWokenAgainOnlyWhenThatComes) {
  FakeClock clock;
  int ticks = 0;
  // The function names itself to set the next wait, which needs a declared std::function; a lambda
  // held by auto could not capture itself.
  std::function<void()> tick = [&] {
    ++ticks;
    clock.call_at(clock.steady_now() + 1s, tick);
  };
  clock.call_at(clock.steady_now() + 1s, tick);
  clock.advance(1s);
  EXPECT_EQ(ticks, 1);
  // The clock goes from 1 s to 4 s before the wait due at 2 s is woken. That wake reads 4 s and
  // sets the next wait for 5 s, so there is one more tick, not three.
  clock.advance(3s);
  EXPECT_EQ(ticks, 2) << "the next wait was set after the advance's time";
}

TEST(FakeClock, ASleepingThreadWakesWhenAnAdvancePassesItsDeadline) {
  FakeClock clock;
  UseEnv use(clock);
  // The sleep on the moved clock is what is tested.
  auto slept = std::async(std::launch::async, [] { clock::sleep_for(10min); });
  // The thread must be waiting before time moves. If it began its sleep after the advances, its
  // deadline would lie ten minutes beyond them and nothing would wake it.
  ASSERT_TRUE(clock.wait_for_waits(1));
  clock.advance(9min);
  EXPECT_EQ(slept.wait_for(0ms), std::future_status::timeout);
  clock.advance(1min);
  // These 30 seconds are real time, for the woken thread to finish; the fake clock does not move
  // them.
  EXPECT_EQ(slept.wait_for(30s), std::future_status::ready);
  EXPECT_EQ(clock.waiting(), 0u);
}

TEST(FakeClock, FilesAreTheRealOnes) {
  TempDir dir;
  FakeClock clock;
  UseEnv use(clock);
  const auto path = (dir / "note").string();
  // Opened, written, synced and closed while the fake clock is in use; the bytes must then be
  // found in the temporary folder.
  const int fd = env().open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(env().write(fd, "hello", 5), 5);
  EXPECT_EQ(env().fdatasync(fd), 0);
  EXPECT_EQ(env().close(fd), 0);
  EXPECT_EQ(read_text(dir / "note"), "hello");
}

}  // namespace
}  // namespace zenip::testing
