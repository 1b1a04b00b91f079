// The `http` family: sending requests (`http.send`, `http.run`, `http.cli`) and the
// runner store's views and changes. Every handler reads files or waits on the
// network or the script engine, so all run on the blocking pool; their failures
// answer `invalid_request` with the failure's text.
#include <boost/asio/awaitable.hpp>

// GCC 12 takes the frame of a coroutine that awaits two other coroutines for one made
// by a different allocator; Asio allocates and frees it with its own pair.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#include "model/requests/http_params.hpp"
#include "server/api/families.hpp"
#include "server/api/pool_method.hpp"
#include "server/http_runner/http_cli.hpp"
#include "server/http_runner/http_runner.hpp"

namespace zenip::server::api {

void add_http_runner_methods(MethodTable& table) {
  table.add(methods::http_send, pool_record<methods::http_send, handle_http_send>());
  table.add(methods::http_run, pool_record<methods::http_run, handle_http_run>());
  table.add(methods::http_cli, pool_record<methods::http_cli, handle_http_cli>());
  table.add(methods::http_history, pool_record<methods::http_history, handle_http_history>());
  table.add(methods::http_globals, pool_record<methods::http_globals, handle_http_globals>());
  table.add(methods::http_global_set, pool_record<methods::http_global_set, handle_http_global_set>());
  table.add(methods::http_cookies, pool_record<methods::http_cookies, handle_http_cookies>());
  table.add(methods::http_cookies_delete, pool_record<methods::http_cookies_delete, handle_http_cookies_delete>());
  table.add(methods::http_env, pool_record<methods::http_env, handle_http_env>());
  table.add(methods::http_write, pool_record<methods::http_write, handle_http_write>());
}

}  // namespace zenip::server::api
