#pragma once
// What a followed run waits for, in one queue: batches of output lines from the pumps
// (and each pump's end), the command's exit, and Ctrl-C. Producers are threads of
// their own; the run loop alone takes events out. The lines waiting in it are bounded
// (`queued_lines_limit` bytes): a pump pushing more waits until the loop took some, so
// a command that prints faster than the loop reads is slowed down (its pipe fills)
// instead of growing the runner; nothing is dropped. Every other event goes in at once.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "progress/line_ends.hpp"

namespace zenip::progress {

struct RunEvent {
  enum class Kind { lines, pump_ended, exited, interrupted };
  Kind kind = Kind::lines;
  // lines: the batch's lines in the order the pump cut them, each ended by a line feed,
  // one after another in one text (a whole chunk is one allocation, not one per line).
  std::string lines;
  LineEnds ends;                   // lines: where each ends, found by the pump
  int exit_code = 0;               // exited
  std::optional<std::string> failure;  // exited: waiting for the command failed
};

inline constexpr std::size_t queued_lines_limit = 4 * 1024 * 1024;

class RunEvents {
 public:
  explicit RunEvents(std::size_t lines_limit = queued_lines_limit) : lines_limit_(lines_limit) {}
  // A batch of lines waits while the queue holds `lines_limit` bytes of lines or more
  // (one batch always goes in when the queue holds none).
  void push(RunEvent event);
  // The oldest event, or none when `deadline` passes first.
  std::optional<RunEvent> wait_until(std::chrono::steady_clock::time_point deadline);
  // The bytes of lines waiting now.
  std::size_t queued_bytes();

 private:
  const std::size_t lines_limit_;
  std::mutex mutex_;
  std::condition_variable ready_;
  std::condition_variable room_;
  std::deque<RunEvent> events_;
  std::size_t queued_bytes_ = 0;
};

// What the run keeps of one line: its first 128 KiB (cut between UTF-8 sequences), then
// a note of how many bytes followed. A command that prints one endless line must not
// grow the runner without bound; the terminal still gets every byte.
inline constexpr std::size_t max_kept_line_bytes = 128 * 1024;

// Copies `source` to `sink` as it arrives (64 KiB at a time, each chunk written whole
// before its lines are handed on) and cuts it into lines: each line decoded as UTF-8
// with invalid bytes replaced, pushed in one batch per chunk with its line ends; a last
// line without a line feed at the end. A line longer than max_kept_line_bytes is
// handed on as its kept start and " [… N more bytes]". A failed write costs only the
// pass-through; a failed read ends the pump like the end of the stream. Ends with
// `pump_ended`.
void pump_output(int source, int sink, RunEvents& events);

}  // namespace zenip::progress
