#pragma once
// Frees what a book cache replaced on a thread of its own. Freeing a book of thousands
// of pages takes milliseconds; a request that brought the book up to date should not
// pay for that, nor should a reader that held the old book last.
//
// Thread safety: `release` may be called from any thread. The thread starts at the first
// release and is joined (after freeing what is left) when the Releaser is destroyed.
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace zenip::book {

// Whether the calling thread is a Releaser's: what it frees, nobody waits for, so a
// large book is freed there on that thread alone instead of on every core (see Book).
bool on_releasing_thread();

class Releaser {
 public:
  Releaser() = default;
  ~Releaser();
  Releaser(const Releaser&) = delete;
  Releaser& operator=(const Releaser&) = delete;

  // Drops `held` on the releasing thread.
  void release(std::shared_ptr<const void> held);

 private:
  void run();

  std::mutex lock_;
  std::condition_variable wake_;
  std::vector<std::shared_ptr<const void>> queue_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace zenip::book
