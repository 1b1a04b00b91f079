#pragma once
// Whether the caller that a thread works for is still there. A request's blocking work
// (loading a book, walking a folder) runs on a pool thread for a caller that may hang
// up; the transport then sets the caller's flag. Long loops call `stop_if_cancelled`
// at each step, so work nobody waits for ends soon instead of keeping a core busy.
//
// The flag is ambient for the thread, set for one scope:
//   cancel::Scope scope(&call.caller_gone->gone);
//   load_book(...);  // throws cancel::Cancelled once the flag is set
// Work with no scope (the file watcher, the command line) is never cancelled.
#include <atomic>

#include "core/error.hpp"

namespace zenip::cancel {

// Thrown by stop_if_cancelled: "the caller has gone".
class Cancelled : public Error {
 public:
  Cancelled();
};

// Makes `flag` the current thread's caller flag for the life of the scope (the outer
// one again afterwards). A null flag means a caller that stays.
class Scope {
 public:
  explicit Scope(const std::atomic<bool>* flag) noexcept;
  ~Scope();
  Scope(const Scope&) = delete;
  Scope& operator=(const Scope&) = delete;

 private:
  const std::atomic<bool>* outer_;
};

// Whether the current thread's caller has gone.
bool requested() noexcept;

// The current thread's caller flag (null when none), for a child process the work
// starts to be killed by (process::Command::cancel).
const std::atomic<bool>* flag() noexcept;

// Throws Cancelled when the current thread's caller has gone.
void stop_if_cancelled();

}  // namespace zenip::cancel
