#include "server/api/blocking_call.hpp"

#include <boost/asio/awaitable.hpp>

#include "core/cancel.hpp"
#include "server/async/runtime.hpp"

namespace zenip::server::api {

async::Task<json::value> answer_on_pool(Call& call, FailureCode code, std::function<json::value()> work) {
  std::optional<json::value> result;
  std::optional<Error> failure;
  // Long work (a book load walking a large tree) stops once the caller has hung up.
  const std::atomic<bool>* gone = call.caller_gone ? &call.caller_gone->gone : nullptr;
  std::function<void()> job = [&result, &failure, &work, code, gone] {
    cancel::Scope scope(gone);
    try {
      result = work();
    } catch (const Error& error) {
      failure = (error.body() || code == FailureCode::invalid_request) ? error : not_found_error(error);
    }
  };
  co_await call.runtime->run_blocking(std::move(job));
  if (failure) throw *failure;
  co_return std::move(*result);
}

}  // namespace zenip::server::api
