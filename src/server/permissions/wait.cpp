#include "server/permissions/wait.hpp"

#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "server/api/dispatch.hpp"
#include "server/state/server_state.hpp"
#include "server/async/signal.hpp"
#include "server/async/broadcast.hpp"

namespace zenip::server::permissions {

async::Task<std::optional<model::PermissionRequest>> wait_for_permission_decision(
    std::shared_ptr<ServerState> state, FiledRequest filed, std::shared_ptr<api::CallerGone> gone, OnStop on_stop,
    std::shared_ptr<api::CallerGone> left) {
  using namespace boost::asio::experimental::awaitable_operators;
  // Keeps the count until this coroutine ends, whichever way.
  WatchRegistration watch = std::move(filed.watch);
  // Subscribed before the first look: no decision falls between the two.
  auto receiver = state->events->subscribe();
  if (!gone) gone = std::make_shared<api::CallerGone>();
  if (!left) left = std::make_shared<api::CallerGone>();
  // A stop that is never fired stands in when the wait outlives the server's stop.
  async::WakeSignal never;
  async::WakeSignal& stop = on_stop == OnStop::end ? *state->shutdown : never;
  for (;;) {
    auto now = permission_request_by_id(*state, filed.request.id);
    if (!now) co_return filed.request;
    if (now->decision) co_return now;
    if (gone->gone) co_return std::nullopt;
    // Nobody waits on it any more; its decision still ends this call.
    if (left->gone) watch = WatchRegistration();
    auto woken = co_await (async::receiver_ready(receiver.core()) || stop.wait() || gone->signal.wait() ||
                           left->signal.wait());
    if (woken.index() == 1) co_return filed.request;
    if (woken.index() == 2) co_return std::nullopt;
    // Events, a lag or the caller leaving: taken, and the request looked at again.
    while (receiver.try_receive()) {
    }
  }
}

}  // namespace zenip::server::permissions
