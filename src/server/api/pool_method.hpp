#pragma once
// The handler of a method that is nothing but one operation on the blocking pool, so a
// family registers such a method in one line. The method files include it; they hold
// the coroutine machinery already.
#include <boost/asio/awaitable.hpp>

#include "server/api/answer.hpp"
#include "server/api/blocking_call.hpp"
#include "server/api/dispatch.hpp"

namespace zenip::server::api {

// The handler of a method that is one operation on the blocking pool: it reads
// `Params`, runs `operation(state, params)` there and answers the JSON it returns; a
// failure answers `code`.
template <class Params, class Operation>
Handler pool_method(FailureCode code, Operation operation) {
  return [code, operation](Call& call) -> async::Task<json::value> {
    auto params = read_params<Params>(call.params);
    auto state = call.state;
    co_return co_await answer_on_pool(call, code, [&]() -> json::value { return operation(*state, params); });
  };
}

}  // namespace zenip::server::api
