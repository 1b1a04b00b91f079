#include "server/notify/notifier.hpp"

#include <boost/asio/awaitable.hpp>
#include <boost/asio/experimental/awaitable_operators.hpp>

#include "core/error.hpp"
#include "core/log.hpp"
#include "server/async/runtime.hpp"
#include "server/permissions/expiry.hpp"
#include "server/progress/progress_runs.hpp"
#include "server/state/server_state.hpp"

namespace zenip::server::notify {

namespace {

constexpr std::string_view notifier_target = "zenip::notifier";

// A tick that fails is logged; the next one runs all the same.
void guarded_tick(ServerState& state) {
  try {
    notifier_tick(state);
  } catch (...) {
    log::warn(notifier_target, "a notifier step failed: {}", current_error().message());
  }
}

async::Task<void> notifier_loop(std::shared_ptr<ServerState> state, async::Runtime& runtime) {
  using namespace boost::asio::experimental::awaitable_operators;
  // No try block around a co_await here: GCC 12 destroys the temporaries of such an
  // expression twice. The tick catches what it throws itself.
  std::function<void()> tick = [state] { guarded_tick(*state); };
  for (;;) {
    // Named first: a copy of `tick` made inside the co_await expression would be
    // destroyed twice by GCC 12, releasing the state once too often.
    auto ticking = runtime.run_blocking(tick);
    co_await std::move(ticking);
    auto sleeping = async::sleep_for(notifier_period);
    auto stopping = state->shutdown.wait();
    auto woken = co_await (std::move(sleeping) || std::move(stopping));
    if (woken.index() == 1) co_return;
  }
}

}  // namespace

void notifier_tick(ServerState& state) {
  permissions::expire_permission_requests(state);
  progress_sweep(state);
}

void start_notifier(const std::shared_ptr<ServerState>& state, async::Runtime& runtime) {
  runtime.spawn(notifier_loop(state, runtime), "the notifier");
}

}  // namespace zenip::server::notify
