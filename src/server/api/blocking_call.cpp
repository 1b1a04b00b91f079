/*
 * Moves blocking work off the I/O threads and brings its outcome back to the waiting coroutine.
 * Both public functions share one template, which differs only in the result type.
 */
#include "server/api/blocking_call.hpp"

#include <boost/asio/awaitable.hpp>

#include "core/cancel.hpp"
#include "server/async/runtime.hpp"

namespace zenip::server::api {

namespace {

template <class Result>
async::Task<Result> run_on_pool(Call& call, FailureCode code, std::function<Result()> work) {
  std::optional<Result> result;
  std::optional<Error> failure;
  // Long work (a book load walking a large tree) stops once the caller has hung up.
  const std::atomic<bool>* gone = call.caller_gone ? &call.caller_gone->gone : nullptr;
  // The job refers to locals of the suspended coroutine, so they must stay alive until it has
  // finished.
  std::function<void()> job = [&result, &failure, &work, code, gone] {
    cancel::Scope scope(gone);
    try {
      result = work();
    } catch (const Error& error) {
      // With `invalid_request` a plain error stays unconverted, which lets the dispatcher choose
      // the code.
      failure = (error.body() || code == FailureCode::invalid_request) ? error : not_found_error(error);
    }
  };
  co_await call.runtime->run_blocking(std::move(job));
  if (failure) throw *failure;
  co_return std::move(*result);
}

}  // namespace

async::Task<json::value> answer_on_pool(Call& call, FailureCode code, std::function<json::value()> work) {
  co_return co_await run_on_pool<json::value>(call, code, std::move(work));
}

async::Task<std::string> answer_text_on_pool(Call& call, FailureCode code, std::function<std::string()> work) {
  co_return co_await run_on_pool<std::string>(call, code, std::move(work));
}

}  // namespace zenip::server::api
