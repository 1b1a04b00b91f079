#include "core/memory_trim.hpp"

#include <malloc.h>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace zenip {

namespace {

class Trimmer {
 public:
  ~Trimmer() {
    {
      std::lock_guard guard(lock_);
      stopping_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable()) thread_.join();
  }

  void request() {
    {
      std::lock_guard guard(lock_);
      if (stopping_) return;
      asked_ = true;
      if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
    }
    wake_.notify_one();
  }

 private:
  void run() {
    std::unique_lock guard(lock_);
    while (true) {
      wake_.wait(guard, [this] { return stopping_ || asked_; });
      if (stopping_) return;
      asked_ = false;
      guard.unlock();
      ::malloc_trim(0);
      guard.lock();
    }
  }

  std::mutex lock_;
  std::condition_variable wake_;
  bool asked_ = false;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace

void trim_freed_memory_soon() {
  static Trimmer trimmer;
  trimmer.request();
}

}  // namespace zenip
