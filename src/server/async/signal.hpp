#pragma once
// A wake-up signal for coroutines. `notify_one` wakes one waiter, and when nobody
// waits it keeps one pending wake for the next `wait` (several collapse into one), so
// a change that lands while the store saver sleeps or saves is never lost.
// `notify_all` wakes every coroutine waiting at that moment and keeps nothing: the
// server's stop signal.
//
// Thread-safe; notifying never blocks. A waiter cancelled (or destroyed with its
// coroutine) leaves the signal as if it had never waited; a wake that `notify_one`
// had handed to it passes on to the next waiter. A wait raced in `||` can also
// finish just as another side wins and be thrown away with its wake: whoever races it
// checks the state it waits for on every turn (CallerGone's flag).
#include <memory>

#include "server/async/task.hpp"

namespace zenip::server::async {

class WakeSignal {
 public:
  WakeSignal();
  ~WakeSignal();
  WakeSignal(const WakeSignal&) = delete;
  WakeSignal& operator=(const WakeSignal&) = delete;

  void notify_one();
  void notify_all();
  // Returns at once when a wake is pending (and takes it), else when notified.
  Task<void> wait();

  struct Core;

 private:
  std::shared_ptr<Core> core_;
};

}  // namespace zenip::server::async
