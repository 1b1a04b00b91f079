// The coroutines' timed waits, on the clock of the Env in use.
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <memory>

#include "core/env.hpp"
#include "server/async/runtime.hpp"
#include "server/async/waiter.hpp"

namespace zenip::server::async {

namespace asio = boost::asio;

Task<void> sleep_until(std::chrono::steady_clock::time_point deadline) {
  auto executor = co_await asio::this_coro::executor;
  Env& clock = env();
  if (clock.real_time()) {
    // seam: real time
    asio::steady_timer timer(executor, deadline);
    co_await timer.async_wait(asio::use_awaitable);
    co_return;
  }
  // The clock's wake may come on any thread, or never (the test ends first), or as the
  // io_context ends: it goes through a WaiterRef, which is safe from anywhere.
  auto waiter = std::make_shared<detail::Waiter>(executor);
  clock.call_at(deadline, [ref = detail::WaiterRef(waiter)] { ref.wake(); });
  co_await waiter->sleep();
}

Task<void> sleep_for(std::chrono::milliseconds duration) { co_await sleep_until(clock::steady_now() + duration); }

}  // namespace zenip::server::async
