/*
 * Turns a setting change into a permission request, files it, waits for the decision and reports a
 * refusal as an error. Returning normally is the only sign of consent, so a caller must await this
 * before it changes the setting.
 */
#include "server/settings_feature/setting_consent.hpp"

#include <boost/asio/awaitable.hpp>
#include <fmt/format.h>

#include "core/error.hpp"
#include "server/api/answer.hpp"
#include "server/api/dispatch.hpp"
#include "server/permissions/file_on_pool.hpp"
#include "server/permissions/requests.hpp"
#include "server/permissions/wait.hpp"

// GCC 12 takes the frame of a coroutine that awaits two other coroutines for one made
// by a different allocator; Asio allocates and frees it with its own pair.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace zenip::server::api {

namespace {

permissions::PreparedAsk consent_request(model::AgentIdentity caller, const std::string& key, const json::value& value,
                                         const std::string& party) {
  permissions::PreparedAsk ask;
  ask.caller = std::move(caller);
  ask.tool = std::string(permissions::setting_consent_tool);
  // For key k.enabled, value true and party P this reads "k.enabled = true, sends to P"; the input
  // below keeps the value as JSON.
  ask.summary = fmt::format("{} = {}, sends to {}", key, consent_value_text(value), party);
  ask.input = json::object{{"key", key}, {"value", value}};
  ask.options = {{"once", "Allow", model::Behavior::allow, std::nullopt, std::nullopt},
                 {"deny", "Deny", model::Behavior::deny, std::nullopt, std::nullopt}};
  return ask;
}

async::Task<void> consent_of_the_human(Call& call, model::AgentIdentity caller, std::string key,
                                       json::value value, std::string party) {
  // Only the caller is moved away; key, value and party are still needed for the error texts. They
  // are parameters by value, so they live in the coroutine's frame across the waits.
  const permissions::PreparedAsk ask = consent_request(std::move(caller), key, value, party);
  auto state = call.state;
  std::optional<permissions::FiledRequest> filed = co_await permissions::file_request_on_pool(call, ask);
  // Without a filed request there is nothing to wait for, so this fails before the wait begins.
  if (!filed) {
    throw api_error_text(
        "permission_needed",
        fmt::format("{} sends to {}; an agent turns it on only with the human's permission, which it asks for in "
                    "its thread of a zenip session. Outside a session, set it in the settings page.",
                    key, party));
  }
  // A caller that went away leaves the request unwatched: withdrawn after the
  // unwatched delay, which ends this wait as a denial.
  auto decided = co_await permissions::wait_for_permission_decision(state, std::move(*filed), call.caller_gone,
                                                                    permissions::OnStop::end, call.caller_left);
  // No result, a result without a decision and an explicit denial all end as a refusal, so an
  // interrupted wait cannot pass for consent.
  if (!decided || !decided->decision || decided->decision->behavior == model::Behavior::deny) {
    throw api_error_text("permission_denied",
                         fmt::format("the human did not allow {} = {}", key, consent_value_text(value)));
  }
}

}  // namespace

std::string consent_value_text(const json::value& value) {
  if (value.is_string()) return std::string(value.get_string());
  return json::to_compact(value);
}

async::Task<void> ask_setting_consent(Call& call, model::AgentIdentity caller, std::string key, json::value value,
                                      std::string party) {
  co_await consent_of_the_human(call, std::move(caller), std::move(key), std::move(value), std::move(party));
}

}  // namespace zenip::server::api
