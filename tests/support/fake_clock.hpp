#pragma once
// A clock the test moves: an Env whose files are the real ones and whose time stands
// still until the test calls `advance`. System and steady time move together, from the
// real time at construction. A timed wait of the system under test (a coroutine's
// sleep, a thread's sleep_until) ends when an advance passes its deadline, so a test
// of "after the period" advances the period instead of waiting it out.
//
// Put it in use with `UseEnv` before the server starts, and keep it alive until every
// thread that may read it has ended.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <utility>

#include "core/env.hpp"

namespace zenip::testing {

class FakeClock : public Env {
 public:
  FakeClock();

  SystemTime system_now() noexcept override;
  SteadyTime steady_now() noexcept override;
  void sleep_until(SteadyTime deadline) override;
  bool call_at(SteadyTime deadline, std::function<void()> wake) override;
  bool real_time() const noexcept override { return false; }

  // Moves both clocks on by `by` and wakes every wait whose deadline it reaches, in
  // deadline order; the wakes run on the calling thread before this returns.
  void advance(std::chrono::steady_clock::duration by);

  // Timed waits not yet due (sleeping threads and kept wakes).
  std::size_t waiting() const;
  // Blocks until at least `count` timed waits are pending, so an advance lands after
  // the system has set its timer rather than before. False after `limit` (a broken run).
  bool wait_for_waits(std::size_t count, std::chrono::milliseconds limit = std::chrono::seconds(30)) const;
  // Blocks until a kept wake (`call_at`) is due at `deadline` or later: the timer a test
  // means, where older waits that lost their race may still be kept.
  bool wait_for_wait_due(SteadyTime deadline, std::chrono::milliseconds limit = std::chrono::seconds(30)) const;

 private:
  void fire_due();

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  SystemTime system_start_;
  SteadyTime steady_start_;
  std::chrono::steady_clock::duration moved_{};
  // Deadline and arrival order, so equal deadlines wake in the order they were set.
  std::map<std::pair<SteadyTime, std::uint64_t>, std::function<void()>> wakes_;
  std::uint64_t next_wake_ = 0;
  std::size_t sleepers_ = 0;
};

}  // namespace zenip::testing
