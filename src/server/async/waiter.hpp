#pragma once
// Internal to src/server/async/*.cpp and the journal (includes Asio): how a coroutine
// sleeps until another thread wakes it. Each waiter is a channel of one value on the
// waiting coroutine's executor, so the pending receive is an Asio operation like any
// other: cancellable, tracked as work, and destroyed with its io_context.
//
// Wakers reach a waiter only through a WaiterRef, which holds it weakly and wakes it
// only while its io_context is up. When an io_context goes, its channels' pending
// receives are taken out and dropped, but each channel still says a receiver waits:
// a send into one then called through an empty slot. And the coroutines dropped with
// them wake others as they go (a wait handed a wake passes it on), as do threads
// outside the io threads (the journal's writer, watchers, a clock). So every io_context
// has a WakeGate that closes before its channels' end; a wake after that does nothing,
// and the closing waits for the wakes already under way.
#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/experimental/concurrent_channel.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace zenip::server::async::detail {

// Open while an io_context's waiters may be woken; closed for good when its services
// shut down.
class WakeGate {
 public:
  // False once closed; else the caller may wake until it leaves.
  bool enter();
  void leave();
  // Closes and waits for every wake that entered before to leave.
  void close();
  // The gate of the io_context `executor` runs on; made on first use, after its
  // channels' service, so that it closes before that service drops their receives.
  static std::shared_ptr<WakeGate> of(const boost::asio::any_io_executor& executor);

 private:
  std::mutex mutex_;
  std::condition_variable left_;
  unsigned inside_ = 0;
  bool closed_ = false;
};

struct Waiter {
  explicit Waiter(const boost::asio::any_io_executor& executor)
      : channel(executor, 1), gate(WakeGate::of(executor)) {}
  boost::asio::awaitable<void> sleep() {
    co_await channel.async_receive(boost::asio::use_awaitable);
  }
  // Declared before the gate: the channel's service must exist before the gate's.
  boost::asio::experimental::concurrent_channel<void(boost::system::error_code)> channel;
  const std::shared_ptr<WakeGate> gate;
  // Set when a wake meant for exactly one waiter went to this one.
  std::atomic<bool> handed{false};
};

// A waker's hold on a waiter: weak, so a waiter never outlives the coroutine that owns
// it, and taken strongly only inside the waiter's gate, so it never outlives its
// io_context either.
class WaiterRef {
 public:
  explicit WaiterRef(const std::shared_ptr<Waiter>& waiter) : waiter_(waiter), gate_(waiter->gate) {}

  // Wakes it; `handed` marks the wake as one meant for this waiter alone. False when no
  // wake went in: the waiter is gone, its io_context is ending, or a wake is pending in
  // it already.
  bool wake(bool handed = false) const;
  // Posts `job` to the waiter's executor; false (and `job` dropped unrun) when the waiter
  // is gone or its io_context is ending.
  bool post(std::function<void()> job) const;
  bool refers_to(const std::shared_ptr<Waiter>& waiter) const {
    return !waiter_.owner_before(waiter) && !waiter.owner_before(waiter_);
  }

 private:
  std::weak_ptr<Waiter> waiter_;
  std::shared_ptr<WakeGate> gate_;
};

}  // namespace zenip::server::async::detail
