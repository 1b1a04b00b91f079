#include "server/async/runtime.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <exception>
#include <thread>
#include <vector>

#include "core/error.hpp"
#include "core/log.hpp"

namespace zenip::server::async {

namespace asio = boost::asio;

struct Runtime::Impl {
  explicit Impl(unsigned blocking_threads) : blocking(std::max(1u, blocking_threads)), outside(outside_threads) {}
  // Enough for the previews of a page or two to wait side by side; more of them queue.
  static constexpr unsigned outside_threads = 8;
  asio::io_context context;
  asio::executor_work_guard<asio::io_context::executor_type> keep_running = asio::make_work_guard(context);
  asio::thread_pool blocking;
  asio::thread_pool outside;
  std::vector<std::thread> io_threads;
};

Runtime::Runtime(unsigned io_threads, unsigned blocking_threads) : impl_(std::make_unique<Impl>(blocking_threads)) {
  for (unsigned i = 0; i < std::max(1u, io_threads); ++i) {
    impl_->io_threads.emplace_back([context = &impl_->context] { context->run(); });
  }
}

Runtime::~Runtime() {
  stop();
  for (auto& thread : impl_->io_threads) thread.join();
  impl_->blocking.join();
  impl_->outside.join();
}

asio::io_context& Runtime::context() { return impl_->context; }

void Runtime::spawn(Task<void> task, std::string name) {
  // On a strand of its own: the sides of a race (`||`) the task awaits end and cancel
  // each other one at a time. Asio's cancellation is not thread-safe, and on the bare
  // I/O threads a side that won cancelled a wait the other side was freeing just then.
  asio::co_spawn(asio::make_strand(impl_->context), std::move(task), [name = std::move(name)](std::exception_ptr failure) {
    if (!failure) return;
    try {
      std::rethrow_exception(failure);
    } catch (...) {
      log::error("zenip::server", "{} ended: {}", name, current_error().message());
    }
  });
}

namespace detail {

// Runs `work` on the pool and keeps what it threw in `failure`.
asio::awaitable<void> on_pool(asio::thread_pool& pool, std::function<void()> work,
                              std::shared_ptr<std::exception_ptr> failure) {
  return asio::co_spawn(
      pool.get_executor(),
      [work = std::move(work), failure]() -> asio::awaitable<void> {
        try {
          work();
        } catch (...) {
          *failure = std::current_exception();
        }
        co_return;
      },
      asio::use_awaitable);
}

}  // namespace detail

namespace {

Task<void> run_on(asio::thread_pool& pool, std::function<void()> work) {
  auto failure = std::make_shared<std::exception_ptr>();
  auto home = co_await asio::this_coro::executor;
  co_await detail::on_pool(pool, std::move(work), failure);
  // The spawned work completes on the pool's thread; the caller goes on on its own.
  co_await asio::post(home, asio::use_awaitable);
  if (!*failure) co_return;
  try {
    std::rethrow_exception(*failure);
  } catch (const Error&) {
    throw;
  } catch (...) {
    throw Error("internal error: " + current_error().message());
  }
}

}  // namespace

Task<void> Runtime::run_blocking(std::function<void()> work) { return run_on(impl_->blocking, std::move(work)); }

Task<void> Runtime::run_outside(std::function<void()> work) { return run_on(impl_->outside, std::move(work)); }

void Runtime::stop() {
  impl_->keep_running.reset();
  impl_->context.stop();
}

}  // namespace zenip::server::async
