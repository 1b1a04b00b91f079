/*
 * Ends the binary when a test runs past its limit, after printing where its threads and the
 * processes it started are waiting. A GoogleTest listener sets a deadline at each test's start and
 * clears it at the end, while a watcher thread sleeps until that deadline. The two share their
 * state under one mutex; the deadline is also kept in an atomic, so that this_test_deadline reads
 * it without the lock.
 */
#include "support/test_time_limit.hpp"

#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>

#include "support/run_guard.hpp"

namespace zenip::testing {
namespace {

using Clock = std::chrono::steady_clock;

// The running test's deadline, for this_test_deadline (read from the test's thread).
std::atomic<Clock::rep> running_deadline{0};

// The processes this binary started (they carry its run mark), each with its threads:
// a test often waits for one of them.
void print_started_processes() {
  const char* mark = std::getenv(run_mark_variable);
  if (mark == nullptr) return;
  const std::string entry = std::string(run_mark_variable) + "=" + mark;
  int shown = 0;
  std::error_code error;
  for (const auto& process : std::filesystem::directory_iterator("/proc", error)) {
    const std::string pid = process.path().filename().string();
    // Names that are not numbers are no processes and would make stoi throw. This binary itself is
    // left out because give_up has already printed its threads.
    if (pid.find_first_not_of("0123456789") != std::string::npos || std::stoi(pid) == ::getpid()) continue;
    std::ifstream environ(process.path() / "environ", std::ios::binary);
    std::string variables((std::istreambuf_iterator<char>(environ)), std::istreambuf_iterator<char>());
    // Entries in environ end with a null byte; matching it too keeps a mark ending in 12 from
    // matching one ending in 123.
    if (variables.find(entry + '\0') == std::string::npos) continue;
    std::ifstream command_file(process.path() / "cmdline", std::ios::binary);
    std::string command((std::istreambuf_iterator<char>(command_file)), std::istreambuf_iterator<char>());
    std::replace(command.begin(), command.end(), '\0', ' ');
    std::fprintf(stderr, "\nprocess %s started by this binary: %s\n", pid.c_str(), command.c_str());
    std::fflush(stderr);
    // Eight processes get their threads printed; a ninth is only named, then the listing stops.
    if (++shown > 8) break;
    print_threads_of(std::stoi(pid));
  }
}

class TimeLimit : public ::testing::EmptyTestEventListener {
 public:
  explicit TimeLimit(std::chrono::seconds limit) : limit_(limit), watcher_([this] { watch(); }) {}
  ~TimeLimit() override {
    {
      // Set under the mutex, so the watcher cannot miss the change between testing done_ and
      // starting to wait.
      std::lock_guard lock(mutex_);
      done_ = true;
    }
    changed_.notify_all();
    watcher_.join();
  }

  void OnTestStart(const ::testing::TestInfo& info) override {
    std::lock_guard lock(mutex_);
    name_ = std::string(info.test_suite_name()) + "." + info.name();
    deadline_ = Clock::now() + limit_;
    running_deadline = deadline_.time_since_epoch().count();
    running_ = true;
    changed_.notify_all();
  }
  void OnTestEnd(const ::testing::TestInfo&) override {
    std::lock_guard lock(mutex_);
    running_deadline = 0;
    running_ = false;
    changed_.notify_all();
  }

 private:
  void watch() {
    std::unique_lock lock(mutex_);
    while (!done_) {
      if (!running_) {
        changed_.wait(lock);
        continue;
      }
      // Compared again after the wait: if this test ended and another began meanwhile, deadline_
      // differs and the loop waits for the new one.
      const auto deadline = deadline_;
      if (changed_.wait_until(lock, deadline) == std::cv_status::timeout && running_ && deadline_ == deadline) {
        give_up(name_);
      }
    }
  }

  // Runs on the watcher thread with mutex_ held, so OnTestEnd blocks meanwhile, and does not
  // return.
  void give_up(const std::string& name) {
    std::fprintf(stderr, "\n%s is still running after %llds: stuck. Its threads:\n", name.c_str(),
                 static_cast<long long>(limit_.count()));
    std::fflush(stderr);
    print_threads_of(::getpid());
    print_started_processes();
    // A signal rather than abort(), which the JS engine's allocator takes over: the run
    // guard's handler ends what the test started, then the signal ends the binary.
    ::raise(SIGABRT);
    ::_exit(134);
  }

  const std::chrono::seconds limit_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::string name_;
  Clock::time_point deadline_{};
  bool running_ = false;
  bool done_ = false;
  // Declared last: members are initialised in this order, and the thread uses the others as soon
  // as it starts.
  std::thread watcher_;
};

}  // namespace

// Writes to stderr a gdb backtrace of each thread or, where gdb is not installed, each thread's
// name and kernel wait point from /proc.
void print_threads_of(pid_t pid) {
  // gdb runs as this binary's child, which may trace its parent only when let.
  if (pid == ::getpid()) ::prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY, 0, 0, 0);
  const std::string id = std::to_string(pid);
  const std::string command = "if command -v gdb >/dev/null; then gdb -p " + id +
                              " -batch -nx -ex 'thread apply all bt' 1>&2 2>/dev/null; else for t in /proc/" + id +
                              "/task/*; do echo \"$(cat $t/comm) waits in $(cat $t/wchan)\" 1>&2; done; fi";
  [[maybe_unused]] int ignored = std::system(command.c_str());
}

// Empty between tests and when no limit is in force, both of which leave the stored count at 0.
std::optional<Clock::time_point> this_test_deadline() {
  const auto at = running_deadline.load();
  if (at == 0) return std::nullopt;
  return Clock::time_point(Clock::duration(at));
}

void limit_each_test_time(std::chrono::seconds limit) {
  // The variable overrides the caller's limit in seconds. With 0, a negative number or text that
  // atoll reads as 0, no listener is added and tests run unlimited.
  if (const char* text = std::getenv("ZENIP_TEST_TIME_LIMIT")) limit = std::chrono::seconds(std::atoll(text));
  if (limit.count() <= 0) return;
  ::testing::UnitTest::GetInstance()->listeners().Append(new TimeLimit(limit));
}

}  // namespace zenip::testing
