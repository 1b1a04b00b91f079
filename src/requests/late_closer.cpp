/*
 * Passes descriptors from `close` to one background thread through a list under `mutex_`; `run`
 * swaps the whole list out and closes it unlocked, so callers do not wait for a slow close.
 */
#include "requests/late_closer.hpp"

#include <system_error>

#include "core/env.hpp"

namespace zenip::requests {

LateCloser::~LateCloser() {
  {
    std::lock_guard lock(mutex_);
    ending_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
  for (int fd : waiting_) os::close(fd);
}

void LateCloser::close(int fd) {
  {
    std::lock_guard lock(mutex_);
    if (!thread_.joinable()) {
      try {
        thread_ = std::thread([this] { run(); });
      } catch (const std::system_error&) {
        os::close(fd);
        return;
      }
    }
    waiting_.push_back(fd);
  }
  changed_.notify_all();
}

void LateCloser::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [&] { return !waiting_.empty() || ending_; });
    // Ending alone does not stop the thread: it leaves once the list is empty, so descriptors
    // queued earlier are still closed.
    if (waiting_.empty()) return;
    std::vector<int> taken;
    taken.swap(waiting_);
    lock.unlock();
    for (int fd : taken) os::close(fd);
    lock.lock();
  }
}

}  // namespace zenip::requests
