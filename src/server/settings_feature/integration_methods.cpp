// The integration methods: `integration.list`, `integration.detect`,
// `integration.check`, and turning integrations on and off. `integration.enable` is
// an agent's: it runs the integration's checks first and asks the human before one
// that sends data off this computer; `settings.integration.enable` is the settings
// page's and does neither. Each reads config.toml or runs programs, so each runs on
// the blocking pool.
#include <boost/asio/awaitable.hpp>
#include <string>

#include <fmt/format.h>

#include "integrations/check.hpp"
#include "integrations/report.hpp"
#include "model/settings/integration_results.hpp"
#include "model/settings/settings_params.hpp"
#include "server/api/answer.hpp"
#include "server/api/blocking_call.hpp"
#include "server/api/pool_method.hpp"
#include "server/api/dispatch.hpp"
#include "server/api/families.hpp"
#include "server/features.hpp"
#include "server/settings_feature/integration_changes.hpp"
#include "server/state/server_state.hpp"
#include "server/settings_feature/setting_consent.hpp"
#include "server/settings_feature/settings_events.hpp"
#include "integrations/integration_switch.hpp"
#include "settings/migrate.hpp"

// GCC 12 takes the frame of a coroutine that awaits two other coroutines for one made
// by a different allocator; Asio allocates and frees it with its own pair.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace zenip::server::api {
namespace {

model::IntegrationsAnswer integrations_answer() { return {integrations::integration_entries()}; }

// Both forms, the agent's and the settings page's, tell the keepers of answers given
// under the old switches (link previews) that the switches changed.
model::IntegrationsAnswer apply_enable(ServerState& state, const model::EnableParams& params) {
  integrations::enable_integration(state.features().check_neighbours, params.id, params.features,
                                   integrations::IntegrationInputs(params.inputs.begin(), params.inputs.end()));
  integration_changes(state).announce();
  broadcast_settings_changed(state);
  return integrations_answer();
}

// An agent's form: the checks must all pass (on the pool), and the human must allow
// what sends data away (a wait for their decision) before anything changes.
void run_enable_checks(ServerState& state, const model::EnableParams& params) {
  integrations::CheckInputs inputs(params.inputs.begin(), params.inputs.end());
  std::vector<integrations::CheckResult> results;
  {
    auto lock = state.features().integration_locks.lock(params.id);
    results = integrations::run_check_steps(state.features().check_neighbours, params.id, inputs);
  }
  for (const auto& result : results) {
    if (result.status == "failed") {
      throw api_error_text("check_failed", fmt::format("{} failed at {}: {}", params.id, result.step, result.out));
    }
  }
}

async::Task<json::value> checked_enable(Call& call) {
  auto params = read_params<model::EnableParams>(call.params);
  auto state = call.state;
  std::optional<std::string> party;
  co_await answer_on_pool(call, FailureCode::invalid_request, [&] {
    run_enable_checks(*state, params);
    party = integrations::integration_sends_to(params.id);
    return json::value();
  });
  if (party) co_await ask_setting_consent(call, params.caller, params.id + ".enabled", json::value(true), *party);
  co_return co_await answer_on_pool(call, FailureCode::invalid_request, [&] {
    return write_entry_result<methods::integration_enable>(apply_enable(*state, params));
  });
}

model::IntegrationsAnswer apply_disable(ServerState& state, const model::DisableParams& params) {
  integrations::disable_integration(state.features().check_neighbours, params.id);
  integration_changes(state).announce();
  broadcast_settings_changed(state);
  return integrations_answer();
}

async::Task<json::value> integration_list(Call& call) {
  co_return co_await answer_on_pool(call, FailureCode::invalid_request, [] {
    return write_entry_result<methods::integration_list>(
        model::IntegrationList{integrations::integration_entries(), settings::predates_settings_migration()});
  });
}

// A detection that fails is a fault of the blocking task, not of the request.
model::SetupReport detect_report() {
  try {
    return integrations::detect_report();
  } catch (const Error& error) {
    throw api_error_text("internal", error.message());
  }
}

async::Task<json::value> integration_detect(Call& call) {
  co_return co_await answer_on_pool(call, FailureCode::invalid_request,
                                    [] { return write_entry_result<methods::integration_detect>(detect_report()); });
}

model::CheckAnswer integration_check(ServerState& state, const model::IntegrationCheckParams& params) {
  return integrations::integration_check(state.features().integration_locks, state.features().check_neighbours, params);
}

}  // namespace

void add_integration_methods(MethodTable& table) {
  table.add(methods::integration_list, integration_list);
  table.add(methods::integration_detect, integration_detect);
  table.add(methods::integration_check, pool_record<methods::integration_check, integration_check>());
  table.add(methods::integration_enable, checked_enable);
  table.add(methods::settings_integration_enable, pool_record<methods::settings_integration_enable, apply_enable>());
  table.add(methods::integration_disable, pool_record<methods::integration_disable, apply_disable>());
  table.add(methods::settings_integration_disable, pool_record<methods::settings_integration_disable, apply_disable>());
}

}  // namespace zenip::server::api
