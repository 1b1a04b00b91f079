#pragma once
// A short watch for a flag that another thread sets, before the watcher blocks on a
// condition variable. Waking a blocked thread on another core can cost tens of
// microseconds (on a virtual machine whose idle core its host must wake), far more
// than a hand-over that follows at once: a thread that expects its answer soon
// watches for it a little while first, and blocks only when the answer is late.
//
// The first looks only pause the core; later ones give it up to any other thread
// that is ready to run (sched_yield), so that on a single core the watcher does not
// keep the thread it waits for from running.
#include <sched.h>

#include <atomic>
#include <chrono>

#include "core/env.hpp"

namespace zenip {

// Watches `flag` until it is true or `budget` has passed; true when it became true.
// Does not watch at all under a clock that a test moves (it would never run out).
inline bool spin_until_set(const std::atomic<bool>& flag, std::chrono::microseconds budget) noexcept {
  constexpr long pausing_looks = 32;
  constexpr long looks_per_clock_read = 16;
  constexpr long most_looks = 1L << 16;  // a bound should the clock stand still after all
  if (flag.load(std::memory_order_acquire)) return true;
  if (!env().real_time()) return false;
  const auto until = clock::steady_now() + budget;
  for (long looks = 1; looks <= most_looks; ++looks) {
    if (looks <= pausing_looks) {
#if defined(__x86_64__) || defined(__i386__)
      __builtin_ia32_pause();
#elif defined(__aarch64__)
      asm volatile("yield");
#endif
    } else {
      sched_yield();
    }
    if (flag.load(std::memory_order_acquire)) return true;
    if (looks % looks_per_clock_read == 0 && clock::steady_now() >= until) return false;
  }
  return false;
}

}  // namespace zenip
