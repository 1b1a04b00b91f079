#include "book/book_release.hpp"

#include <utility>

namespace zenip::book {

Releaser::~Releaser() {
  {
    std::lock_guard guard(lock_);
    stopping_ = true;
  }
  wake_.notify_one();
  if (thread_.joinable()) thread_.join();
}

void Releaser::release(std::shared_ptr<const void> held) {
  if (!held) return;
  {
    std::lock_guard guard(lock_);
    queue_.push_back(std::move(held));
    if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
  }
  wake_.notify_one();
}

void Releaser::run() {
  std::unique_lock guard(lock_);
  while (true) {
    wake_.wait(guard, [this] { return stopping_ || !queue_.empty(); });
    std::vector<std::shared_ptr<const void>> dropping;
    dropping.swap(queue_);
    guard.unlock();
    dropping.clear();  // the freeing itself, without the lock
    guard.lock();
    if (stopping_ && queue_.empty()) return;
  }
}

}  // namespace zenip::book
