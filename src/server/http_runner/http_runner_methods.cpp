// The `http` family: sending requests (`http.send`, `http.run`, `http.cli`) and the
// runner store's views and changes. Every handler reads files or waits on the
// network or the script engine, so all run on the blocking pool; their failures
// answer `invalid_request` with the failure's text.
#include <boost/asio/awaitable.hpp>

// GCC 12 takes the frame of a coroutine that awaits two other coroutines for one made
// by a different allocator; Asio allocates and frees it with its own pair.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#include <functional>
#include <type_traits>

#include "model/http_params.hpp"
#include "server/api/answer.hpp"
#include "server/api/blocking_call.hpp"
#include "server/api/dispatch.hpp"
#include "server/api/families.hpp"
#include "server/http_runner/http_cli.hpp"
#include "server/http_runner/http_runner.hpp"

namespace zenip::server::api {
namespace {

// A row whose handler takes the state and its parameter record and answers a record.
template <class Params, auto Handle>
Handler on_pool() {
  return [](Call& call) -> async::Task<json::value> {
    auto params = read_params<Params>(call.params);
    auto state = call.state;
    // Named: a temporary inside co_await would be destroyed twice (GCC 12).
    std::function<json::value()> work = [state, params = std::move(params)]() -> json::value {
      auto result = Handle(*state, params);
      if constexpr (std::is_same_v<decltype(result), json::value>) return result;
      else return write_result(result);
    };
    co_return co_await answer_on_pool(call, FailureCode::invalid_request, std::move(work));
  };
}

}  // namespace

void add_http_runner_methods(MethodTable& table) {
  table.add(methods::http_send, on_pool<model::HttpSendParams, handle_http_send>());
  table.add(methods::http_run, on_pool<model::HttpRunParams, handle_http_run>());
  table.add(methods::http_cli, on_pool<model::HttpCliParams, handle_http_cli>());
  table.add(methods::http_history, on_pool<model::HttpPlaceParams, handle_http_history>());
  table.add(methods::http_globals, on_pool<model::HttpPlaceParams, handle_http_globals>());
  table.add(methods::http_global_set, on_pool<model::HttpGlobalSetParams, handle_http_global_set>());
  table.add(methods::http_cookies, on_pool<model::HttpPlaceParams, handle_http_cookies>());
  table.add(methods::http_cookies_delete, on_pool<model::HttpCookieDeleteParams, handle_http_cookies_delete>());
  table.add(methods::http_env, on_pool<model::HttpPlaceParams, handle_http_env>());
  table.add(methods::http_write, on_pool<model::HttpWriteParams, handle_http_write>());
}

}  // namespace zenip::server::api
