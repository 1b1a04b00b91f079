#pragma once
// Writes a file on a thread of its own, so that receiving a long body and copying it
// into the file go on side by side instead of one after the other. The caller's bytes
// are gathered into buffers of 512 KiB (the transfer hands pieces of 16 KiB, too small
// for a system call each); each full buffer goes to the writer thread. At most four
// buffers are made: a caller that is that far ahead waits for one to come back, so a
// slow disk slows the reading down instead of filling the memory.
//
//   SpoolWriter writer(fd);        // fails std::system_error when no thread starts
//   writer.write(piece);           // as pieces come
//   int error = writer.finish();   // all written (0), or the first write's errno;
//                                  // no write() after it
//
// The file descriptor stays the caller's and must outlive the writer. A writer
// destroyed before finish() stops after the buffer being written; the rest is dropped.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace zenip::requests {

class SpoolWriter {
 public:
  explicit SpoolWriter(int fd);
  SpoolWriter(const SpoolWriter&) = delete;
  SpoolWriter& operator=(const SpoolWriter&) = delete;
  ~SpoolWriter();

  void write(std::string_view bytes);
  int finish();

 private:
  std::string take_buffer();
  void hand_over();
  void run();

  const int fd_;
  std::string filling_;  // the caller's buffer, not yet handed over
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::string> full_;  // handed over, oldest first
  std::vector<std::string> free_;  // written, ready to fill again
  std::size_t made_ = 0;
  bool closing_ = false;   // finish(): write what is there, then end
  bool dropping_ = false;  // destroyed unfinished: end now
  int error_ = 0;
  std::thread thread_;  // last: it starts once the rest is in place
};

}  // namespace zenip::requests
