#include "server/notify/notifier.hpp"

#include <boost/asio/awaitable.hpp>
#include <boost/asio/experimental/awaitable_operators.hpp>

#include "core/error.hpp"
#include "core/log.hpp"
#include "server/async/runtime.hpp"
#include "server/permissions/expiry.hpp"
#include "server/state/server_state.hpp"

namespace zenip::server::notify {

namespace {

constexpr std::string_view notifier_target = "zenip::notifier";

async::Task<void> notifier_loop(std::shared_ptr<ServerState> state, async::Runtime& runtime) {
  using namespace boost::asio::experimental::awaitable_operators;
  for (;;) {
    try {
      co_await runtime.run_blocking([state] { notifier_tick(*state); });
    } catch (const Error& error) {
      log::warn(notifier_target, "a notifier step failed: {}", error.message());
    }
    auto woken = co_await (async::sleep_for(notifier_period) || state->shutdown.wait());
    if (woken.index() == 1) co_return;
  }
}

}  // namespace

void notifier_tick(ServerState& state) { permissions::expire_permission_requests(state); }

void start_notifier(const std::shared_ptr<ServerState>& state, async::Runtime& runtime) {
  runtime.spawn(notifier_loop(state, runtime), "the notifier");
}

}  // namespace zenip::server::notify
