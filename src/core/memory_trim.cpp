#include "core/memory_trim.hpp"

#include <malloc.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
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
      ++asked_;
      if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
    }
    wake_.notify_one();
  }

 private:
  // A trim takes the arenas' locks in turn for as long as it walks them (a quarter of a
  // second after a 10,000-page load): it waits for a quiet moment, so that the calls
  // that follow a large answer are not held up, and several answers in a row cost one
  // trim.
  void run() {
    std::unique_lock guard(lock_);
    while (true) {
      wake_.wait(guard, [this] { return stopping_ || asked_ != trimmed_; });
      std::uint64_t seen = asked_;
      // seam: timed wait: a quiet moment of real time
      while (!stopping_ && wake_.wait_for(guard, quiet, [&] { return stopping_ || asked_ != seen; })) seen = asked_;
      if (stopping_) return;
      trimmed_ = seen;
      guard.unlock();
      ::malloc_trim(0);
      guard.lock();
    }
  }

  static constexpr std::chrono::milliseconds quiet{250};
  std::mutex lock_;
  std::condition_variable wake_;
  std::uint64_t asked_ = 0;    // requests made
  std::uint64_t trimmed_ = 0;  // requests a trim has served
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace

void give_large_blocks_back_when_freed() { ::mallopt(M_MMAP_THRESHOLD, static_cast<int>(large_block_bytes)); }

void trim_freed_memory_soon() {
  static Trimmer trimmer;
  trimmer.request();
}

}  // namespace zenip
