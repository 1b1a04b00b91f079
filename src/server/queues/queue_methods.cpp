// The queue family: `queue.move` (join, done, back, leave) and `queue.show`. A move
// with an action word that is none of the four answers `invalid_params` before the
// state is touched; the move's own refusals answer `invalid_request`, every failure of
// `queue.show` `not_found`. Both only take the state lock, so they answer at once.
#include <fmt/format.h>

#include "model/sessions/queue_params.hpp"
#include "server/api/answer.hpp"
#include "server/api/dispatch.hpp"
#include "server/api/families.hpp"
#include "server/queues/queues.hpp"

namespace zenip::server::api {
namespace {

json::value queue_move(Call& call) {
  auto params = read_params<model::QueueMoveParams>(call.params);
  auto action = queue_action_named(params.action);
  if (!action) throw api_error("invalid_params", fmt::format("unknown queue action `{}`", params.action));
  QueueMove move{params.name, *action, params.thread, params.session, params.caller, params.as};
  return write_entry_result<methods::queue_move>(handle_queue_move(*call.state, move));
}

json::value queue_show(Call& call) {
  auto params = read_params<model::QueueShowParams>(call.params);
  try {
    return write_entry_result<methods::queue_show>(
        handle_queue_show(*call.state, params.session, params.caller, params.name));
  } catch (const Error& failure) {
    if (failure.body()) throw;
    throw not_found_error(failure);
  }
}

}  // namespace

void add_queue_methods(MethodTable& table) {
  table.add_now(methods::queue_move, queue_move);
  table.add_now(methods::queue_show, queue_show);
}

}  // namespace zenip::server::api
