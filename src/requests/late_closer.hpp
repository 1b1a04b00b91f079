#pragma once
// Closes file descriptors on a thread of its own. The last close of a removed file
// frees its cached pages, which for a long response body takes milliseconds: the
// store drops a body by removing its name at once (so nothing finds it any more) and
// leaves the freeing to this thread, outside its lock and the sender's answer.
//
//   LateCloser closer;
//   closer.close(fd);   // owns fd from here; closed at once when no thread can start
//
// The destructor closes what is still waiting and ends the thread.
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace zenip::requests {

class LateCloser {
 public:
  LateCloser() = default;
  LateCloser(const LateCloser&) = delete;
  LateCloser& operator=(const LateCloser&) = delete;
  ~LateCloser();

  void close(int fd);

 private:
  void run();

  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<int> waiting_;
  bool ending_ = false;
  std::thread thread_;  // started with the first descriptor
};

}  // namespace zenip::requests
