#pragma once
// Internal to src/server/async/*.cpp (includes Asio): how a coroutine sleeps until
// another thread wakes it. Each waiter is a channel of one value on the waiting
// coroutine's executor, so the pending receive is an Asio operation like any other:
// cancellable, tracked as work, and destroyed with its io_context. Wakers hold only
// weak references, so a waiter never outlives the coroutine that owns it.
#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/experimental/concurrent_channel.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <atomic>
#include <memory>

namespace zenip::server::async::detail {

struct Waiter {
  explicit Waiter(const boost::asio::any_io_executor& executor) : channel(executor, 1) {}
  // False when a wake is already pending in it.
  bool wake() { return channel.try_send(boost::system::error_code{}); }
  boost::asio::awaitable<void> sleep() {
    co_await channel.async_receive(boost::asio::use_awaitable);
  }
  boost::asio::experimental::concurrent_channel<void(boost::system::error_code)> channel;
  // Set when a wake meant for exactly one waiter went to this one.
  std::atomic<bool> handed{false};
};

}  // namespace zenip::server::async::detail
