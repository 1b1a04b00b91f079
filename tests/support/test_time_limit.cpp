#include "support/test_time_limit.hpp"

#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <csignal>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace zenip::testing {
namespace {

using Clock = std::chrono::steady_clock;

class TimeLimit : public ::testing::EmptyTestEventListener {
 public:
  explicit TimeLimit(std::chrono::seconds limit) : limit_(limit), watcher_([this] { watch(); }) {}
  ~TimeLimit() override {
    {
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
    running_ = true;
    changed_.notify_all();
  }
  void OnTestEnd(const ::testing::TestInfo&) override {
    std::lock_guard lock(mutex_);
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
      const auto deadline = deadline_;
      if (changed_.wait_until(lock, deadline) == std::cv_status::timeout && running_ && deadline_ == deadline) {
        give_up(name_);
      }
    }
  }

  void give_up(const std::string& name) {
    std::fprintf(stderr, "\n%s is still running after %llds: stuck. Its threads:\n", name.c_str(),
                 static_cast<long long>(limit_.count()));
    std::fflush(stderr);
    // gdb runs as this binary's child, which may trace its parent only when let.
    ::prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY, 0, 0, 0);
    // gdb's output goes to this binary's stderr; without gdb the name alone is told.
    const std::string command = "command -v gdb >/dev/null && gdb -p " + std::to_string(::getpid()) +
                                " -batch -nx -ex 'thread apply all bt' 1>&2 2>/dev/null";
    [[maybe_unused]] int ignored = std::system(command.c_str());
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
  std::thread watcher_;
};

}  // namespace

void limit_each_test_time(std::chrono::seconds limit) {
  if (const char* text = std::getenv("ZENIP_TEST_TIME_LIMIT")) limit = std::chrono::seconds(std::atoll(text));
  if (limit.count() <= 0) return;
  ::testing::UnitTest::GetInstance()->listeners().Append(new TimeLimit(limit));
}

}  // namespace zenip::testing
