// Wakes that reach a coroutine's wait as the runtime ends. When an io_context goes, its
// channels' pending receives are taken out and dropped with their coroutines, and a wake
// that reached one of those channels afterwards called through an empty slot: the
// server ended with a segfault on its stop. Each case here makes such a wake happen on
// purpose, at a moment the runtime's end itself chooses, and runs in a process of its
// own so that a crash is told as one.
#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <thread>

#include "core/env.hpp"
#include "server/async/broadcast.hpp"
#include "server/async/runtime.hpp"
#include "server/async/signal.hpp"
#include "support/fake_clock.hpp"

namespace zenip::server::testing {
namespace {

namespace asio = boost::asio;
using std::chrono_literals::operator""s;

// Resolves once the io thread has run everything queued before it: a task that queued
// it is suspended in its wait by then (the runtime runs one io thread here).
void settle(async::Runtime& runtime) {
  std::promise<void> settled;
  auto done = settled.get_future();
  asio::post(runtime.context(), [&settled] { settled.set_value(); });
  if (done.wait_for(30s) != std::future_status::ready) {
    std::fputs("the io thread never ran what was queued\n", stderr);
    std::exit(3);
  }
}

// A wake that notify_one handed to a waiter after the io threads stopped: the waiter
// never ran again, and when it went with the runtime, it passed the wake on to the next
// waiter, whose pending receive the runtime's end had already dropped.
void handed_wake_passed_on_as_the_runtime_goes() {
  async::WakeSignal signal;
  async::WakeSignal go;
  {
    async::Runtime runtime(1, 1);
    // Spawned first, listed second: the runtime drops the first-listed task before it.
    runtime.spawn(
        [&]() -> async::Task<void> {
          co_await go.wait();
          co_await signal.wait();
        }(),
        "the second waiter");
    settle(runtime);
    runtime.spawn([&]() -> async::Task<void> { co_await signal.wait(); }(), "the first waiter");
    settle(runtime);
    go.notify_one();
    settle(runtime);
    runtime.stop();
    signal.notify_one();  // handed to the first waiter, which never resumes
  }
  std::exit(0);
}

// Hands `wake` to a thread of its own when told, and waits until that thread has done
// it: a thread outside the io threads (the journal's writer, a watcher, the blocking
// pool's work) waking a waiter at a moment this test picks.
class OutsideWaker {
 public:
  explicit OutsideWaker(std::function<void()> wake)
      : wake_(std::move(wake)), thread_([this] { run(); }) {}
  ~OutsideWaker() {
    {
      std::lock_guard lock(mutex_);
      ending_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }
  // Wakes from the other thread and returns once it is done.
  void wake_now() {
    std::unique_lock lock(mutex_);
    ++asked_;
    changed_.notify_all();
    changed_.wait(lock, [&] { return done_ == asked_; });
  }

 private:
  void run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      changed_.wait(lock, [&] { return ending_ || done_ < asked_; });
      if (done_ < asked_) {
        lock.unlock();
        wake_();
        lock.lock();
        ++done_;
        changed_.notify_all();
        continue;
      }
      return;
    }
  }

  std::function<void()> wake_;
  std::mutex mutex_;
  std::condition_variable changed_;
  int asked_ = 0;
  int done_ = 0;
  bool ending_ = false;
  std::thread thread_;
};

// Dropped with its task's coroutine: that happens only as the runtime ends.
struct WakeWhenDropped {
  OutsideWaker* waker;
  ~WakeWhenDropped() { waker->wake_now(); }
};

struct OutsideWake {
  std::string name;
  // What each of the two tasks waits for, and what the other thread does to wake them.
  std::function<async::Task<void>()> wait;
  std::function<void()> wake;
};

// Two tasks wait; as the runtime ends, the first of them to go has the other thread
// wake them, while the other's wait is still there but its receive already dropped.
void outside_wake_as_the_runtime_goes(const OutsideWake& wake) {
  OutsideWaker waker(wake.wake);
  {
    async::Runtime runtime(1, 1);
    for (int i = 0; i < 2; ++i) {
      runtime.spawn(
          [&]() -> async::Task<void> {
            WakeWhenDropped dropped{&waker};
            co_await wake.wait();
            // Woken while the runtime still ran: the case did not happen.
            std::fputs("a task was woken before the runtime ended\n", stderr);
            std::exit(4);
          }(),
          "a waiter");
    }
    settle(runtime);
    runtime.stop();
  }
  std::exit(0);
}

void PrintTo(const OutsideWake& wake, std::ostream* out) { *out << wake.name; }

class WakeAfterEndDeathTest : public ::testing::TestWithParam<OutsideWake> {};

TEST(HandedWakeDeathTest, AWakeHandedToAWaiterTheRuntimeDropsPassesOnWithoutACrash) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(handed_wake_passed_on_as_the_runtime_goes(), ::testing::ExitedWithCode(0), "");
}

TEST_P(WakeAfterEndDeathTest, AWakeFromAnotherThreadAsTheRuntimeEndsDoesNothing) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(outside_wake_as_the_runtime_goes(GetParam()), ::testing::ExitedWithCode(0), "");
}

async::WakeSignal& shared_signal() {
  static async::WakeSignal signal;
  return signal;
}

// One channel for each task: each send then finds one waiter, which it wakes itself.
async::Broadcast<int>& shared_channel(int task) {
  static async::Broadcast<int> channels[2] = {async::Broadcast<int>(8), async::Broadcast<int>(8)};
  return channels[task];
}

zenip::testing::FakeClock& shared_clock() {
  static zenip::testing::FakeClock clock;
  static UseEnv use(clock);
  return clock;
}

INSTANTIATE_TEST_SUITE_P(
    Wakes, WakeAfterEndDeathTest,
    ::testing::Values(
        OutsideWake{"notify_one", [] { return shared_signal().wait(); }, [] { shared_signal().notify_one(); }},
        OutsideWake{"notify_all", [] { return shared_signal().wait(); }, [] { shared_signal().notify_all(); }},
        OutsideWake{"broadcast_send",
                    []() -> async::Task<void> {
                      static int tasks = 0;
                      auto receiver = shared_channel(tasks++ % 2).subscribe();
                      co_await async::receiver_wait(receiver.core());
                    },
                    [] {
                      for (int task : {0, 1}) shared_channel(task).send(1);
                    }},
        OutsideWake{"clock_advance",
                    [] {
                      shared_clock();
                      return async::sleep_for(std::chrono::hours(1));
                    },
                    [] { shared_clock().advance(std::chrono::hours(2)); }}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace zenip::server::testing
