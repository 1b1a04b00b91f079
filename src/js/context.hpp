#pragma once
// One JavaScript engine context (SpiderMonkey behind this plain C++ interface): a
// runtime with a stack quota and a heap limit, one global object with the standard
// built-ins, promise jobs kept in the engine's own queue, and a deadline per call that
// a watchdog enforces by interrupting the engine.
//
// A context belongs to the thread that created it: every member must be called on
// that thread, and the context must be destroyed there (EngineThread gives such a
// thread). Failures are values (`Failure`), never exceptions, so that they can be
// handed to another thread as they are; nothing here aborts the process.
//
// The interrupt at a deadline cannot be caught by the script and leaves the context
// usable for the next call. The heap limit takes seconds of repeated collections to
// trip, and it counts the engine's collected heap only (not the buffers behind large
// arrays and strings), so the deadline is the main guard against a runaway script
// and the heap limit the backstop.
#include <chrono>
#include <cstddef>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "js/value.hpp"

namespace zenip::js {

inline constexpr std::size_t mebibyte = 1024 * 1024;
// The stack an engine thread gets, and the engine's stack quota 1 MiB below it, so
// that deep recursion ends as a JavaScript error before the thread's stack does.
inline constexpr std::size_t thread_stack_bytes = 16 * mebibyte;

struct Limits {
  std::size_t stack_bytes = 15 * mebibyte;  // capped at the calling thread's stack less 1 MiB
  std::size_t heap_bytes = 256 * mebibyte;
};

// The time one call gets when its caller names none.
inline constexpr std::chrono::milliseconds default_timeout{20000};

using Clock = std::chrono::steady_clock;
// No deadline: the call runs until it ends (loading a script, for instance).
using Deadline = std::optional<Clock::time_point>;

// The step of an operation that went wrong.
enum class Stage {
  engine,   // creating the runtime or the context
  script,   // evaluating a script
  target,   // reading the global that holds the function: missing or not an object
  entry,    // reading the function: missing or not callable
  call,     // making the argument or calling the function
  settle,   // draining the jobs until the returned promise settles
  convert,  // copying the result out of the engine
};

// Why it went wrong.
enum class Cause {
  thrown,         // the script threw (the description names what)
  interrupted,    // the deadline passed and the engine was stopped
  out_of_memory,  // the heap limit or the system refused memory
  wrong_type,     // a global or property is not what the operation needs
  unsettled,      // the promise is still pending and no job is left that could settle it
  engine,         // the engine refused (no runtime, no context) or stopped without a reason
};

struct Failure {
  Stage stage = Stage::engine;
  Cause cause = Cause::engine;
  // One line: for an Error object "TypeError: message" (its first line), else the
  // binding's description, such as "interrupted at the deadline".
  std::string description{};
};

// What a script evaluates to or a call returns, after any promise has settled.
struct Answer {
  Value value{};
  bool promised = false;  // the function returned a promise; `value` is what it fulfilled with
};

// A function to call: the property `function` of the global object `object`, or the
// global function `function` itself when `object` is empty.
struct Target {
  std::string object{};
  std::string function{};
};

class Context {
 public:
  // Starts the engine once per process and creates a runtime and a context on the
  // calling thread with the given limits. Fails with stage engine.
  static std::expected<Context, Failure> create(const Limits& limits = {});

  Context(Context&&) noexcept;
  Context& operator=(Context&&) noexcept;
  ~Context();

  // Evaluates `source` (UTF-8) as a classic global script in strict mode; `name` is
  // the file name its errors report. Runs the promise jobs it queued. Gives the
  // completion value. Fails with stage script.
  std::expected<Value, Failure> evaluate(std::string_view source, std::string_view name,
                                         Deadline deadline = std::nullopt);
  // The same, and gives in `compiled` the script in the engine's own compiled form
  // (empty when the engine could not encode it), which evaluate_compiled runs on a
  // later start without compiling the source again.
  std::expected<Value, Failure> evaluate(std::string_view source, std::string_view name, std::string& compiled,
                                         Deadline deadline = std::nullopt);
  // Runs a script from the bytes `evaluate` gave in `compiled`, as evaluate would run
  // its source. Nothing (and nothing ran) when the bytes are no script compiled by
  // this build of the engine: cut short, from another version, or no such form at all.
  std::optional<std::expected<Value, Failure>> evaluate_compiled(std::string_view compiled, std::string_view name,
                                                                 Deadline deadline = std::nullopt);

  // Calls `target` with `argument` as a JavaScript string. When it returns a promise,
  // runs the pending jobs until none is left (a job that throws does not stop them)
  // and gives what the promise fulfilled with. Fails with the stage that went wrong:
  // target, entry, call (the argument is not valid UTF-8, the call threw or was
  // interrupted), settle (rejected, interrupted, or pending with no job left),
  // convert. After a failure the context stays usable.
  std::expected<Answer, Failure> call(const Target& target, std::string_view argument,
                                      Deadline deadline = std::nullopt);

  // Runs the pending promise jobs until none is left.
  void run_jobs(Deadline deadline = std::nullopt);

  struct Impl;  // the engine's side, private to the binding

 private:
  explicit Context(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// Runs `hook` when the process exits, before the engine is shut down: owners of
// threads that hold contexts let those threads end there. Contexts still alive are
// stopped at their next interrupt check.
void at_engine_exit(std::function<void()> hook);

// Puts the engine's orderly end among the process's exit handlers, once. Called before
// any thread may start the engine: a process that exits while the engine starts on
// another thread then waits for that start and shuts the engine down, where the
// engine's own teardown would otherwise run under the starting thread.
void end_engine_in_order_at_exit();

// Leaves the engine's defences against speculative-execution reads (Spectre) out of
// the code it compiles from now on, in every context of the process (the engine keeps
// these options for the whole process). For a process whose engine runs only the
// scripts built into this program, on data they read: the Mermaid checker's bundle on
// diagram text. Scripts users write (request scripts) run in processes of their own,
// which keep the defences.
void compile_without_spectre_defences();

}  // namespace zenip::js
