#pragma once
// The seam to the operating system. Every raw call the file layer makes (open, write,
// sync, rename, link, unlink, truncate), every reading of a clock and every timed wait
// goes through the `Env` in use, so a test can put a disk that fails or loses what was
// not synced, and a clock it moves itself, under the whole system without root and
// without waiting out real time. The system runs on `real_env()`; nothing else sets one.
//
// One Env serves the process, as one disk and one clock do: the file layer and the
// clocks below are called from code that holds no server (the book loader, the command
// line), and a server built in a test takes the Env in use when it starts.
#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <functional>

namespace zenip {

class Env {
 public:
  using SystemTime = std::chrono::system_clock::time_point;
  using SteadyTime = std::chrono::steady_clock::time_point;

  virtual ~Env() = default;

  // Files: the system calls of the same names, with their results and errno.
  virtual int open(const char* path, int flags, unsigned mode) noexcept;
  virtual ssize_t write(int fd, const void* bytes, std::size_t size) noexcept;
  virtual int fsync(int fd) noexcept;
  virtual int fdatasync(int fd) noexcept;
  virtual int ftruncate(int fd, off_t size) noexcept;
  virtual int rename(const char* from, const char* to) noexcept;
  // renameat2 with RENAME_NOREPLACE, both names relative to the working folder.
  virtual int rename_no_replace(const char* from, const char* to) noexcept;
  virtual int link(const char* from, const char* to) noexcept;
  // linkat of an unnamed file's descriptor (O_TMPFILE) to `to`.
  virtual int link_descriptor(int fd, const char* to) noexcept;
  virtual int unlink(const char* path) noexcept;
  virtual int close(int fd) noexcept;

  // Clocks.
  virtual SystemTime system_now() noexcept;
  virtual SteadyTime steady_now() noexcept;

  // Timed waits on this Env's steady clock. `sleep_until` blocks the calling thread.
  // `call_at` arranges for `wake` to be called (on any thread) once the steady clock
  // has reached `deadline`, and answers true; the real Env answers false, meaning the
  // caller's own real timer serves (an asio timer, a condition variable's wait).
  virtual void sleep_until(SteadyTime deadline);
  virtual bool call_at(SteadyTime deadline, std::function<void()> wake);
  // Whether time here is the real clock's (false for a clock a test moves).
  virtual bool real_time() const noexcept { return true; }
};

// The Env in use: real_env() unless a test has put another in place.
Env& env() noexcept;
Env& real_env() noexcept;

// Puts `replacement` in use for the life of this object, then the one before it back.
// For tests; the replacement must outlive every thread that may still call it.
class UseEnv {
 public:
  explicit UseEnv(Env& replacement) noexcept;
  ~UseEnv();
  UseEnv(const UseEnv&) = delete;
  UseEnv& operator=(const UseEnv&) = delete;

 private:
  Env* previous_;
};

namespace clock {
// The clocks of the Env in use: what the system reads instead of
// std::chrono::system_clock::now() and steady_clock::now().
inline Env::SystemTime system_now() noexcept { return env().system_now(); }
inline Env::SteadyTime steady_now() noexcept { return env().steady_now(); }
// Blocks the calling thread for `duration` of the Env's time.
template <class Rep, class Period>
void sleep_for(std::chrono::duration<Rep, Period> duration) {
  env().sleep_until(env().steady_now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(duration));
}
}  // namespace clock

}  // namespace zenip
