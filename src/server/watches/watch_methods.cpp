// The watch family: `watch.add` (loads the book and renders pages, so it runs on the
// blocking pool; its refusals answer `invalid_request`), `watch.list` and
// `watch.remove` (their failures answer `not_found`).
#include <boost/asio/awaitable.hpp>

// GCC 12 takes the frame of a coroutine that awaits two other coroutines for one made
// by a different allocator; Asio allocates and frees it with its own pair.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#include "model/decoded/decoded.hpp"
#include "model/sessions/watch_params.hpp"
#include "server/api/answer.hpp"
#include "server/api/dispatch.hpp"
#include "server/api/families.hpp"
#include "server/api/pool_method.hpp"
#include "server/watches/watches.hpp"

namespace zenip::server::api {
namespace {

json::value watch_remove(Call& call) {
  auto params = read_params<model::WatchRemoveParams>(call.params);
  try {
    return write_entry_result<methods::watch_remove>(handle_watch_remove(*call.state, params.id));
  } catch (const Error& failure) {
    if (failure.body()) throw;
    throw not_found_error(failure);
  }
}

}  // namespace

void add_watch_methods(MethodTable& table) {
  table.add(methods::watch_add, pool_record<methods::watch_add, handle_watch_add>());
  table.add(methods::watch_list, pool_record<methods::watch_list, handle_watch_list, FailureCode::not_found>());
  table.add_now(methods::watch_remove, watch_remove);
}

}  // namespace zenip::server::api
