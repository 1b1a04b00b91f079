#pragma once
// The server's runtime: one io_context run by a small pool of threads for the
// coroutines of handlers, a separate pool of threads for blocking work (files,
// git, child processes), which must never run on the I/O threads, and a pool of its
// own for work that waits on other hosts (link previews): a host that is slow or
// never answers holds up only other such work, never a file read, a save or a call.
//
// An exception escaping a spawned task or blocking work never takes the process
// down: a task's is logged; blocking work's comes back to the awaiting coroutine as a
// zenip::Error (one that was no zenip::Error reads "internal error: <what>").
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "server/async/task.hpp"

namespace boost::asio {
class io_context;
}

namespace zenip::server::async {

class Runtime {
 public:
  // Threads start at once; at least one of each.
  Runtime(unsigned io_threads, unsigned blocking_threads);
  // Stops and joins both pools; pending tasks are dropped.
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  boost::asio::io_context& context();
  // Runs `task` detached on the I/O threads, on a strand of its own (its handlers run
  // one at a time, as a race of waits in it needs); `name` goes into the log if it fails.
  void spawn(Task<void> task, std::string name);
  // Runs `work` on the blocking pool and resumes the caller on its own executor when it
  // is done. Its exception is rethrown as a zenip::Error.
  Task<void> run_blocking(std::function<void()> work);
  // The same on the pool for work that waits on other hosts.
  Task<void> run_outside(std::function<void()> work);
  // Ends the I/O threads' loop; blocking work in progress finishes.
  void stop();

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

// Suspends the calling coroutine for `duration` of the Env's time (0: a plain yield).
// Cancellable; a losing side of `||` ends with it (sleep.cpp).
Task<void> sleep_for(std::chrono::milliseconds duration);
// Suspends it until the Env's steady clock reaches `deadline`: on the real clock an
// Asio timer, on a clock a test moves the advance that passes `deadline`.
Task<void> sleep_until(std::chrono::steady_clock::time_point deadline);

}  // namespace zenip::server::async
