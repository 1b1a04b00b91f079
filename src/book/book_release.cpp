/*
 * Pointers queue under one lock; the worker swaps the whole queue out and drops it unlocked, so
 * release does not wait while destructors run.
 */
#include "book/book_release.hpp"

#include <utility>

namespace zenip::book {

namespace {

thread_local bool releasing_thread = false;

}  // namespace

bool on_releasing_thread() { return releasing_thread; }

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
    // Started under the lock, so two first releases at once make one thread.
    if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
  }
  wake_.notify_one();
}

void Releaser::run() {
  releasing_thread = true;
  std::unique_lock guard(lock_);
  while (true) {
    wake_.wait(guard, [this] { return stopping_ || !queue_.empty(); });
    std::vector<std::shared_ptr<const void>> dropping;
    dropping.swap(queue_);
    guard.unlock();
    dropping.clear();  // the freeing itself, without the lock
    guard.lock();
    // More may have been queued during the freeing, so stopping waits for an empty queue.
    if (stopping_ && queue_.empty()) return;
  }
}

}  // namespace zenip::book
