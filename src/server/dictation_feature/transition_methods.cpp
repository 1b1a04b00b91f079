/*
 * Answers two methods about a settings transition and registers both in the method table. The
 * status method replies at once with a default value when no transition is pending, and otherwise
 * gathers the offers through answer_on_pool. The finish method completes the transition there,
 * then announces integration changes and broadcasts the new settings, in that order.
 */
#include "server/api/families.hpp"

#include <boost/asio/awaitable.hpp>

#include "dictation/dictation_agents.hpp"
#include "dictation/transition_offers.hpp"
#include "model/dictation/transition.hpp"
#include "server/api/answer.hpp"
#include "server/api/blocking_call.hpp"
#include "server/api/dispatch.hpp"
#include "server/settings_feature/integration_changes.hpp"
#include "server/settings_feature/settings_events.hpp"
#include "settings/migrate.hpp"

namespace zenip::server::dictation {
namespace {

async::Task<json::value> transition_status(api::Call& call) {
  if (!zenip::dictation::transition_pending()) {
    co_return api::write_entry_result<methods::transition_status>(model::TransitionStatus{});
  }
  json::value answer = co_await api::answer_on_pool(call, api::FailureCode::invalid_request, []() -> json::value {
    return api::write_entry_result<methods::transition_status>(
        model::TransitionStatus{true, zenip::dictation::transition_offers()});
  });
  co_return answer;
}

async::Task<json::value> transition_finish(api::Call& call) {
  // The lambda below takes this local by reference, which holds because the coroutine frame lives
  // until the co_await completes.
  auto state = call.state;
  json::value answer = co_await api::answer_on_pool(call, api::FailureCode::invalid_request, [&]() -> json::value {
    // Comes first: if it throws, neither announcement goes out.
    zenip::settings::finish_transition();
    // The new form of the settings can switch integrations on or off.
    integration_changes(*state).announce();
    broadcast_settings_changed(*state);
    return api::write_entry_result<methods::transition_finish>(model::TransitionFinished{});
  });
  co_return answer;
}

}  // namespace

void add_transition_methods(api::MethodTable& table) {
  table.add(methods::transition_status, transition_status);
  table.add(methods::transition_finish, transition_finish);
}

}  // namespace zenip::server::dictation
