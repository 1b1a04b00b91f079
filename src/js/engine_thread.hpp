#pragma once
// A thread of its own that owns one JavaScript context and runs work on it for any
// number of callers, one request at a time.
//
// The thread has a 16 MiB stack (the context's stack quota stays 1 MiB below it). It
// creates the context, runs a set-up step (loading a script, typically) without a
// deadline, then serves. Requests reach it through one slot: callers queue for the
// slot, and each gets its own reply. The thread states:
//
//   loading   creating the context and running the set-up; callers wait in their send
//   serving   each request's task runs on the context
//   refusing  the context could not be made ("no JavaScript engine: …"), the set-up
//             failed (its text), or a task asked to stop serving (its text): every
//             later request is answered at once with that reason
//   ended     the last handle is gone, or a task failed with a C++ exception: the
//             thread frees its context and ends; callers find it unreachable
//
// A refusing thread stays reachable; only an unreachable one needs replacing, by
// starting a new EngineThread. Nobody joins the thread: dropping the last handle lets
// it end once its current task is done.
#include <chrono>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "js/context.hpp"

namespace zenip::js {

class EngineThread {
 public:
  // Set-up run once on the thread after the context is made: nothing on success, or
  // the reason to refuse every request with.
  using Setup = std::function<std::optional<std::string>(Context&)>;
  // Work run on the thread: nothing to go on serving, or the reason to refuse every
  // later request with. Results go back through what the task captured (the caller
  // waits until the task is done).
  using Task = std::function<std::optional<std::string>(Context&)>;

  struct Options {
    std::string name = "js";  // the thread's name (the system keeps 15 bytes)
    Limits limits{};
    Setup setup{};
  };

  enum class Delivery {
    done,        // the task ran
    refused,     // the thread is refusing: the task did not run; `reason` says why
    unreachable  // the thread has ended, or ended during the task
  };
  struct Receipt {
    Delivery delivery = Delivery::unreachable;
    std::string reason{};
  };

  // Starts the thread. Fails (zenip::Error) with "spawning the <name> thread" and the
  // system's reason when the system refuses a thread.
  static std::shared_ptr<EngineThread> start(Options options);

  ~EngineThread();
  EngineThread(const EngineThread&) = delete;
  EngineThread& operator=(const EngineThread&) = delete;

  // Hands `task` to the thread and blocks, without a time-out, until it has run or
  // been refused. Callable from any thread, by any number at once. A caller that
  // finds the thread gone marks this handle unreachable for good.
  Receipt run(Task task);

  // Calls `target` with `argument` under a deadline `timeout` from when the thread
  // takes the request (see Context::call). A refusing thread fails with stage engine
  // and its reason; an unreachable one with "the engine thread stopped answering".
  // The context stays in service after a failed call.
  std::expected<Answer, Failure> call(const Target& target, std::string argument,
                                      std::chrono::milliseconds timeout = default_timeout);

  // False once a caller found the thread gone; never true again.
  bool reachable() const;

  struct Shared;  // the channel between callers and the thread, private to the binding

 private:
  explicit EngineThread(std::shared_ptr<Shared> shared);
  std::shared_ptr<Shared> shared_;
};

}  // namespace zenip::js
