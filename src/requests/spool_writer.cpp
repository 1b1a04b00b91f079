/*
 * Gathers the caller's bytes into large buffers and lets a second thread write them, the two
 * sharing one mutex and one condition variable. write() fills filling_, which only the caller's
 * side touches, and hand_over() queues it in full_; run() writes the oldest with the lock released
 * and puts it into free_, where take_buffer() finds it again. On closing_ run() empties the queue
 * first, on dropping_ it leaves at once.
 */
#include "requests/spool_writer.hpp"

#include <algorithm>

#include "core/fs.hpp"

namespace zenip::requests {
namespace {

constexpr std::size_t buffer_size = 512 * 1024;
constexpr std::size_t buffers_made = 4;

}  // namespace

SpoolWriter::SpoolWriter(int fd) : fd_(fd), thread_([this] { run(); }) {}

SpoolWriter::~SpoolWriter() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard lock(mutex_);
    dropping_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void SpoolWriter::write(std::string_view bytes) {
  while (!bytes.empty()) {
    // hand_over() leaves a fresh string here, whose small capacity shows that a new buffer is due.
    if (filling_.capacity() < buffer_size) filling_ = take_buffer();
    const std::size_t taken = std::min(bytes.size(), buffer_size - filling_.size());
    filling_.append(bytes.substr(0, taken));
    bytes.remove_prefix(taken);
    if (filling_.size() == buffer_size) hand_over();
  }
}

int SpoolWriter::finish() {
  if (!thread_.joinable()) return error_;
  if (!filling_.empty()) hand_over();
  {
    std::lock_guard lock(mutex_);
    closing_ = true;
  }
  changed_.notify_all();
  thread_.join();
  return error_;
}

std::string SpoolWriter::take_buffer() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return !free_.empty() || made_ < buffers_made; });
  if (free_.empty()) {
    ++made_;
    lock.unlock();
    std::string buffer;
    buffer.reserve(buffer_size);
    return buffer;
  }
  std::string buffer = std::move(free_.back());
  free_.pop_back();
  return buffer;
}

void SpoolWriter::hand_over() {
  {
    std::lock_guard lock(mutex_);
    full_.push_back(std::move(filling_));
  }
  filling_ = std::string();
  changed_.notify_all();
}

void SpoolWriter::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [&] { return !full_.empty() || closing_ || dropping_; });
    if (dropping_ || full_.empty()) return;
    std::string buffer = std::move(full_.front());
    full_.pop_front();
    int failed = error_;
    lock.unlock();
    // After a failure the rest is not written: the file is lost anyway, and a
    // later write must not hide where it broke.
    if (failed == 0) failed = fs::write_all(fd_, buffer);
    buffer.clear();
    lock.lock();
    error_ = failed;
    free_.push_back(std::move(buffer));
    // Buffers come back after a failed write too; otherwise a caller waiting in take_buffer()
    // would never wake.
    changed_.notify_all();
  }
}

}  // namespace zenip::requests
