#include "support/fake_clock.hpp"

#include <vector>

namespace zenip::testing {

FakeClock::FakeClock()
    : system_start_(std::chrono::system_clock::now()), steady_start_(std::chrono::steady_clock::now()) {}

Env::SystemTime FakeClock::system_now() noexcept {
  std::lock_guard lock(mutex_);
  return system_start_ + std::chrono::duration_cast<SystemTime::duration>(moved_);
}

Env::SteadyTime FakeClock::steady_now() noexcept {
  std::lock_guard lock(mutex_);
  return steady_start_ + moved_;
}

void FakeClock::sleep_until(SteadyTime deadline) {
  std::unique_lock lock(mutex_);
  ++sleepers_;
  changed_.notify_all();
  changed_.wait(lock, [&] { return steady_start_ + moved_ >= deadline; });
  --sleepers_;
}

bool FakeClock::call_at(SteadyTime deadline, std::function<void()> wake) {
  {
    std::lock_guard lock(mutex_);
    if (steady_start_ + moved_ < deadline) {
      wakes_.emplace(std::pair{deadline, next_wake_++}, std::move(wake));
      changed_.notify_all();
      return true;
    }
  }
  // Already due: as a timer set in the past, it ends at once.
  wake();
  return true;
}

void FakeClock::advance(std::chrono::steady_clock::duration by) {
  {
    std::lock_guard lock(mutex_);
    moved_ += by;
    changed_.notify_all();
  }
  fire_due();
}

void FakeClock::fire_due() {
  // One at a time, outside the lock: a wake may set the next timer (a periodic task)
  // or read the clock.
  for (;;) {
    std::function<void()> wake;
    {
      std::lock_guard lock(mutex_);
      if (wakes_.empty() || wakes_.begin()->first.first > steady_start_ + moved_) return;
      wake = std::move(wakes_.begin()->second);
      wakes_.erase(wakes_.begin());
      changed_.notify_all();
    }
    wake();
  }
}

std::size_t FakeClock::waiting() const {
  std::lock_guard lock(mutex_);
  return wakes_.size() + sleepers_;
}

bool FakeClock::wait_for_waits(std::size_t count, std::chrono::milliseconds limit) const {
  std::unique_lock lock(mutex_);
  // The limit is on the real clock: it only bounds a broken run.
  return changed_.wait_for(lock, limit, [&] { return wakes_.size() + sleepers_ >= count; });
}

bool FakeClock::wait_for_wait_due(SteadyTime deadline, std::chrono::milliseconds limit) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, limit, [&] { return !wakes_.empty() && wakes_.rbegin()->first.first >= deadline; });
}

}  // namespace zenip::testing
