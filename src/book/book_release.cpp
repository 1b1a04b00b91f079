#include "book/book_release.hpp"

#include <utility>

#include "core/memory_trim.hpp"

namespace zenip::book {

Releaser::~Releaser() {
  {
    std::lock_guard guard(lock_);
    stopping_ = true;
  }
  wake_.notify_one();
  if (thread_.joinable()) thread_.join();
}

void Releaser::release(std::shared_ptr<const void> held, bool then_trim) {
  if (!held && !then_trim) return;
  {
    std::lock_guard guard(lock_);
    if (held) queue_.push_back(std::move(held));
    trim_ = trim_ || then_trim;
    if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
  }
  wake_.notify_one();
}

void Releaser::run() {
  std::unique_lock guard(lock_);
  while (true) {
    wake_.wait(guard, [this] { return stopping_ || !queue_.empty() || trim_; });
    std::vector<std::shared_ptr<const void>> dropping;
    dropping.swap(queue_);
    const bool trim = std::exchange(trim_, false);
    guard.unlock();
    dropping.clear();  // the freeing itself, without the lock
    if (trim) trim_freed_memory_soon();
    guard.lock();
    if (stopping_ && queue_.empty()) return;
  }
}

}  // namespace zenip::book
