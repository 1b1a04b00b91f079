#pragma once
// The handlers of methods that are nothing but one operation on the blocking pool, so a
// family registers such a method in one line. The method files include it; they hold
// the coroutine machinery already.
#include <boost/asio/awaitable.hpp>
#include <type_traits>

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

// The handler of a method that reads its entry's parameter record, runs
// `handler(state, params)` on the blocking pool and answers the result record it
// returns, written; a failure answers `code`. The handler must take the entry's
// parameter record and return its result record, or the row does not compile. A row
// in one line:
//   table.add(methods::folder_create, pool_record<methods::folder_create, handle_folder_create>());
// The closure handed to the pool holds two references only: GCC 12 destroys a
// temporary inside co_await twice, which is harmless for a closure that fits the
// function wrapper's own storage.
template <const auto& entry, auto handler, FailureCode code = FailureCode::invalid_request>
Handler pool_record() {
  using Entry = std::remove_cvref_t<decltype(entry)>;
  using Params = typename Entry::Params;
  static_assert(std::is_same_v<std::remove_cvref_t<std::invoke_result_t<decltype(handler), ServerState&, const Params&>>,
                               typename Entry::Result>,
                "the handler answers the result record its catalogue entry names");
  return [](Call& call) -> async::Task<json::value> {
    auto params = read_params<Params>(call.params);
    auto state = call.state;
    co_return co_await answer_on_pool(call, code, [&] { return write_entry_result<entry>(handler(*state, params)); });
  };
}

// pool_record for a method whose result is large: written straight to compact text.
template <const auto& entry, auto handler, FailureCode code = FailureCode::invalid_request>
WrittenTaskHandler pool_record_written() {
  using Entry = std::remove_cvref_t<decltype(entry)>;
  using Params = typename Entry::Params;
  static_assert(std::is_same_v<std::remove_cvref_t<std::invoke_result_t<decltype(handler), ServerState&, const Params&>>,
                               typename Entry::Result>,
                "the handler answers the result record its catalogue entry names");
  return [](Call& call) -> async::Task<std::string> {
    auto params = read_params<Params>(call.params);
    auto state = call.state;
    co_return co_await answer_text_on_pool(call, code,
                                           [&] { return write_entry_result_text<entry>(handler(*state, params)); });
  };
}

}  // namespace zenip::server::api
