#include "support/run_guard.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "support/leftover_sweep.hpp"

namespace zenip::testing {
namespace {

// Set before anything else runs and never changed after, so that the signal handlers
// only read them.
char mark[64];
pid_t guarded_pid = -1;
pid_t watchdog_pid = -1;

std::string random_hex() {
  unsigned char bytes[16] = {};
  std::size_t have = 0;
  while (have < sizeof bytes) {
    const ssize_t got = ::getrandom(bytes + have, sizeof bytes - have, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    have += static_cast<std::size_t>(got);
  }
  std::string text;
  for (unsigned char byte : bytes) {
    text += "0123456789abcdef"[byte >> 4];
    text += "0123456789abcdef"[byte & 15];
  }
  return text + "-" + std::to_string(::getpid());
}

// A process forked from a test binary without exec (a death test's child) shares its
// handlers but not its children: it ends only what it started itself.
void end_what_this_process_started() {
  if (::getpid() == guarded_pid) {
    sweep_leftovers(mark, guarded_pid, watchdog_pid);
  } else {
    sweep_leftovers(nullptr, ::getpid(), -1);
  }
}

void on_ending_signal(int number) {
  const int saved = errno;
  end_what_this_process_started();
  errno = saved;
  ::raise(number);  // the handler was reset: now it ends the process as it would have
}

void handle_ending_signals() {
  struct sigaction action {};
  action.sa_handler = on_ending_signal;
  action.sa_flags = SA_RESETHAND | SA_NODEFER;
  sigemptyset(&action.sa_mask);
  for (int number : {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL}) {
    ::sigaction(number, &action, nullptr);
  }
}

// The watchdog waits until the test binary is gone, however it ended (its end closes
// the pipe's only write end), then ends what carries the run's mark.
void watch(int read_end) {
  for (int number : {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGPIPE}) ::signal(number, SIG_IGN);
  // Holds none of the test binary's descriptors, so ctest sees its output end with it.
  if (read_end > 0) ::close_range(0, static_cast<unsigned>(read_end) - 1, 0);
  ::close_range(static_cast<unsigned>(read_end) + 1, ~0U, 0);
  char byte = 0;
  while (::read(read_end, &byte, 1) < 0 && errno == EINTR) {
  }
  sweep_leftovers(mark, ::getpid(), -1);
  ::_exit(0);
}

void start_watchdog() {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return;
  const pid_t pid = ::fork();
  if (pid == 0) watch(ends[0]);
  ::close(ends[0]);
  if (pid < 0) {
    ::close(ends[1]);
    return;
  }
  watchdog_pid = pid;  // the write end stays open, unshared, as long as this process lives
}

}  // namespace

void guard_test_run() {
  const std::string value = random_hex();
  const std::string entry = std::string(run_mark_variable) + "=" + value;
  if (entry.size() >= sizeof mark) std::abort();
  entry.copy(mark, entry.size());
  mark[entry.size()] = '\0';
  ::setenv(run_mark_variable, value.c_str(), 1);
  guarded_pid = ::getpid();
  start_watchdog();
  std::atexit(end_what_this_process_started);
  handle_ending_signals();
}

}  // namespace zenip::testing
