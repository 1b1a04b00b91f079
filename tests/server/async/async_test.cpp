// The concurrency pieces the state stands on: the broadcast ring with lag detection,
// the wake-up signal, blocking work off the I/O threads, and the server stop.
#include <gtest/gtest.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/use_future.hpp>
#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/env.hpp"
#include "core/error.hpp"
#include "server/async/broadcast.hpp"
#include "server/async/runtime.hpp"
#include "server/async/signal.hpp"
#include "server/life/status.hpp"
#include "server/state/state_driver.hpp"
#include "support/fake_clock.hpp"

namespace zenip::server::testing {
namespace {

namespace asio = boost::asio;
using namespace boost::asio::experimental::awaitable_operators;
using std::chrono_literals::operator""s;

using IntChannel = async::Broadcast<int>;

// Waits for a future with a generous bound, so a fault fails the test instead of hanging it.
template <class T>
T get(std::future<T>& future) {
  if (future.wait_for(30s) != std::future_status::ready) throw std::runtime_error("the task never finished");
  return future.get();
}

// A side of `||` that is ready at once: the race's "nothing there yet".
asio::awaitable<void> ready_now() { co_await asio::post(co_await asio::this_coro::executor, asio::use_awaitable); }

asio::awaitable<async::Received<int>> next(IntChannel::Receiver& receiver) {
  co_return IntChannel::Receiver::convert(co_await async::receiver_wait(receiver.core()));
}

TEST(Broadcast, ReceiverThatReadNothingLearnsHowManyItMissed) {
  IntChannel channel(1024);
  auto receiver = channel.subscribe();
  for (int i = 0; i < 1500; ++i) channel.send(i);
  auto first = receiver.try_receive();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->value, nullptr);
  EXPECT_EQ(first->lagged, 476u);
  for (int expected = 476; expected < 1500; ++expected) {
    auto got = receiver.try_receive();
    ASSERT_TRUE(got && got->value) << expected;
    ASSERT_EQ(*got->value, expected);
  }
  EXPECT_FALSE(receiver.try_receive());
}

TEST(Broadcast, ReceiverStartsAtTheNextValueAndEachReadsEveryValue) {
  IntChannel channel(4);
  channel.send(1);
  auto a = channel.subscribe();
  auto b = channel.subscribe();
  EXPECT_EQ(channel.receiver_count(), 2u);
  channel.send(2);
  channel.send(3);
  for (auto* receiver : {&a, &b}) {
    EXPECT_EQ(*receiver->try_receive()->value, 2);
    EXPECT_EQ(*receiver->try_receive()->value, 3);
    EXPECT_FALSE(receiver->try_receive());
  }
}

// Receivers read the ring while senders write over it: each value must reach a receiver
// whole and in order, or be counted among the lost, never both and never skipped.
TEST(Broadcast, ReceiversRacingSendersGetEveryValueOrCountItLost) {
  constexpr int sent = 200000;
  IntChannel channel(16);
  std::vector<IntChannel::Receiver> receivers;
  for (int i = 0; i < 4; ++i) receivers.push_back(channel.subscribe());
  std::atomic<bool> done{false};
  std::vector<std::thread> readers;
  std::vector<std::string> faults(receivers.size());
  for (std::size_t r = 0; r < receivers.size(); ++r) {
    readers.emplace_back([&, r] {
      std::uint64_t accounted = 0;  // values received or lost so far
      auto account = [&](const async::Received<int>& got) {
        if (!got.value) {
          accounted += got.lagged;
        } else if (*got.value != static_cast<int>(accounted)) {
          faults[r] = "got " + std::to_string(*got.value) + " where " + std::to_string(accounted) + " was due";
        } else {
          ++accounted;
        }
      };
      while (faults[r].empty() && !done.load()) {
        if (auto got = receivers[r].try_receive()) account(*got);
      }
      while (faults[r].empty()) {
        auto got = receivers[r].try_receive();
        if (!got) break;
        account(*got);
      }
      if (faults[r].empty() && accounted != sent) faults[r] = "accounted for " + std::to_string(accounted);
    });
  }
  for (int i = 0; i < sent; ++i) channel.send(i);
  done = true;
  for (auto& t : readers) t.join();
  for (const auto& fault : faults) EXPECT_EQ(fault, "");
}

TEST(Broadcast, WaitingReceiverWakesOnASendFromAnotherThread) {
  IntChannel channel(8);
  auto receiver = channel.subscribe();
  asio::io_context context;
  auto future = asio::co_spawn(context, next(receiver), asio::use_future);
  context.poll();  // now waiting
  std::thread sender([&] { channel.send(7); });
  sender.join();
  context.run();
  auto got = get(future);
  ASSERT_TRUE(got.value);
  EXPECT_EQ(*got.value, 7);
}

TEST(Broadcast, CancelledReceiveLeavesTheReceiverUsable) {
  IntChannel channel(8);
  auto receiver = channel.subscribe();
  asio::io_context context;
  auto race = [&]() -> asio::awaitable<bool> {
    auto result = co_await (next(receiver) || ready_now());
    co_return result.index() == 0;
  };
  auto first = asio::co_spawn(context, race(), asio::use_future);
  context.run();
  EXPECT_FALSE(get(first)) << "nothing was sent, so the ready side wins";
  context.restart();
  channel.send(5);
  auto second = asio::co_spawn(context, next(receiver), asio::use_future);
  context.run();
  EXPECT_EQ(*get(second).value, 5);
}

// Both sides of the race find their answer at once and the first one wins: what the
// receiver's side saw must still be there to take.
TEST(Broadcast, AValueSeenByAReadyWaitThatLosesTheRaceIsStillThere) {
  IntChannel channel(8);
  auto receiver = channel.subscribe();
  channel.send(5);
  asio::io_context context;
  auto at_once = []() -> asio::awaitable<void> { co_return; };
  auto race = [&]() -> asio::awaitable<std::size_t> {
    auto result = co_await (at_once() || async::receiver_ready(receiver.core()));
    co_return result.index();
  };
  auto raced = asio::co_spawn(context, race(), asio::use_future);
  context.run();
  EXPECT_EQ(get(raced), 0u) << "the side that was first to begin wins";
  auto got = receiver.try_receive();
  ASSERT_TRUE(got && got->value);
  EXPECT_EQ(*got->value, 5);
  EXPECT_FALSE(receiver.try_receive());
}

TEST(WakeSignal, KeepsOnePendingWakeWhenNobodyWaits) {
  async::WakeSignal signal;
  signal.notify_one();
  signal.notify_one();  // collapses into the first
  asio::io_context context;
  auto woken = [&]() -> asio::awaitable<bool> {
    auto result = co_await (signal.wait() || ready_now());
    co_return result.index() == 0;
  };
  auto first = asio::co_spawn(context, woken(), asio::use_future);
  context.run();
  EXPECT_TRUE(get(first));
  context.restart();
  auto second = asio::co_spawn(context, woken(), asio::use_future);
  context.run();
  EXPECT_FALSE(get(second)) << "one pending wake, not two";
}

TEST(WakeSignal, NotifyAllWakesEveryWaiterAndKeepsNothing) {
  async::WakeSignal signal;
  asio::io_context context;
  int woken = 0;
  auto waiter = [&]() -> asio::awaitable<void> {
    co_await signal.wait();
    ++woken;
  };
  for (int i = 0; i < 3; ++i) asio::co_spawn(context, waiter(), asio::detached);
  context.poll();
  EXPECT_EQ(woken, 0);
  signal.notify_all();
  context.run();
  EXPECT_EQ(woken, 3);
  context.restart();
  auto late = [&]() -> asio::awaitable<bool> {
    auto result = co_await (signal.wait() || ready_now());
    co_return result.index() == 0;
  };
  auto after = asio::co_spawn(context, late(), asio::use_future);
  context.run();
  EXPECT_FALSE(get(after));
}

TEST(WakeSignal, NotifyOneWakesOneWaiterAtATime) {
  async::WakeSignal signal;
  asio::io_context context;
  int woken = 0;
  auto waiter = [&]() -> asio::awaitable<void> {
    co_await signal.wait();
    ++woken;
  };
  for (int i = 0; i < 2; ++i) asio::co_spawn(context, waiter(), asio::detached);
  context.poll();
  signal.notify_one();
  context.poll();
  EXPECT_EQ(woken, 1);
  signal.notify_one();
  context.run();
  EXPECT_EQ(woken, 2);
}

TEST(ServerStop, WakesEveryWaiterOfTheShutdownSignal) {
  StateDriver driver;
  asio::io_context context;
  int stopped = 0;
  auto serving = [&]() -> asio::awaitable<void> {
    co_await driver.state->shutdown->wait();
    ++stopped;
  };
  for (int i = 0; i < 4; ++i) asio::co_spawn(context, serving(), asio::detached);
  context.poll();
  EXPECT_EQ(stopped, 0);
  handle_server_stop(*driver.state);
  context.run();
  EXPECT_EQ(stopped, 4);
}

TEST(Runtime, BlockingWorkRunsOffTheIoThreads) {
  async::Runtime runtime(1, 1);
  std::thread::id io_thread, work_thread, after_thread;
  auto task = [&]() -> asio::awaitable<void> {
    io_thread = std::this_thread::get_id();
    co_await runtime.run_blocking([&] { work_thread = std::this_thread::get_id(); });
    after_thread = std::this_thread::get_id();
  };
  auto future = asio::co_spawn(runtime.context(), task(), asio::use_future);
  get(future);
  EXPECT_NE(io_thread, work_thread);
  EXPECT_EQ(io_thread, after_thread) << "the caller goes on on its own thread";
}

TEST(Runtime, FailureOfBlockingWorkComesBackAsAnInternalError) {
  async::Runtime runtime(1, 1);
  auto future = asio::co_spawn(runtime.context(), runtime.run_blocking([] { throw std::out_of_range("vector::at"); }),
                               asio::use_future);
  try {
    get(future);
    FAIL() << "expected a failure";
  } catch (const Error& error) {
    EXPECT_EQ(error.message(), "internal error: vector::at");
  }
}

// A task the runtime runs races two waits that another thread ends at the same moment,
// as the server's loops race an event against the stop: the sides of its `||` resume,
// finish and cancel each other one at a time, on the task's own strand. Asio's
// cancellation is not thread-safe: on two I/O threads at once, the side that won
// cancelled the other's wait while that side finished and freed it (a use after free
// that ended the server with a segfault).
TEST(Runtime, TheSidesOfARaceInASpawnedTaskRunOneAtATime) {
  async::Runtime runtime(4, 1);
  IntChannel channel(8);
  auto receiver = channel.subscribe();
  async::WakeSignal signal;
  constexpr int rounds = 3000;
  std::atomic<int> round{0};  // the round the task is in
  std::atomic<int> alone{0};  // sides that resumed where no other handler of the task ran
  std::promise<void> finished;
  auto finished_future = finished.get_future();
  // A side of the race that notes, once its wait ends, whether it holds the task's turn.
  auto side = [&](async::Task<void> wait) -> async::Task<void> {
    co_await std::move(wait);
    const auto executor = co_await asio::this_coro::executor;
    const auto* strand = executor.target<asio::strand<asio::io_context::executor_type>>();
    if (strand != nullptr && strand->running_in_this_thread()) ++alone;
  };
  auto task = [&]() -> async::Task<void> {
    for (int r = 0; r < rounds; ++r) {
      round.store(r);
      round.notify_all();
      co_await (side(async::receiver_ready(receiver.core())) || side(signal.wait()));
      while (receiver.try_receive()) {
      }
    }
    finished.set_value();
  };
  runtime.spawn(task(), "the race");
  // Each round's two waits end together: a value sent, and the signal.
  for (int r = 0; r < rounds; ++r) {
    for (int at = round.load(); at < r; at = round.load()) round.wait(at);
    channel.send(r);
    signal.notify_one();
  }
  get(finished_future);
  EXPECT_GE(alone.load(), rounds) << "each round's winner holds the task's turn";
}

// The coroutines' sleeps on a clock the test moves: one ends when an advance passes its
// deadline and not before; one that loses a race is gone without any advance.
TEST(Sleep, OnAMovedClockASleepEndsWhenTheClockPassesItsDeadline) {
  zenip::testing::FakeClock clock;
  UseEnv use(clock);
  asio::io_context context;
  bool done = false;
  asio::co_spawn(
      context,
      [&]() -> asio::awaitable<void> {
        co_await async::sleep_for(std::chrono::hours(1));  // the sleep itself is what is tested
        done = true;
      },
      asio::detached);
  context.poll();
  EXPECT_EQ(clock.waiting(), 1u);
  clock.advance(std::chrono::minutes(59));
  context.poll();
  EXPECT_FALSE(done) << "a minute is left";
  clock.advance(std::chrono::minutes(1));
  context.run_for(std::chrono::seconds(30));
  EXPECT_TRUE(done);
}

TEST(Sleep, OnAMovedClockASleepThatLosesARaceEndsWithIt) {
  zenip::testing::FakeClock clock;
  UseEnv use(clock);
  async::WakeSignal signal;
  asio::io_context context;
  auto race = [&]() -> asio::awaitable<bool> {
    // The sleep's end in a lost race is what is tested.
    auto result = co_await (signal.wait() || async::sleep_for(std::chrono::hours(1)));
    co_return result.index() == 0;
  };
  auto won = asio::co_spawn(context, race(), asio::use_future);
  context.poll();
  signal.notify_one();
  context.run_for(std::chrono::seconds(30));
  EXPECT_TRUE(get(won)) << "the signal wins, and the sleep does not hold the race up";
}

// The timer itself on the real clock: its real duration is what is tested.
TEST(Sleep, OnTheRealClockASleepLastsItsDuration) {
  asio::io_context context;
  const auto started = std::chrono::steady_clock::now();
  // The real duration is the thing tested.
  auto slept = asio::co_spawn(context, async::sleep_for(std::chrono::milliseconds(30)), asio::use_future);
  context.run();
  slept.get();
  EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(30));
}

}  // namespace
}  // namespace zenip::server::testing
