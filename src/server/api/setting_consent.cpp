#include "server/api/setting_consent.hpp"

#include <fmt/format.h>

#include "core/error.hpp"
#include "server/api/answer.hpp"
#include "server/state/agent_sessions.hpp"

namespace zenip::server::api {

std::string consent_value_text(const json::value& value) {
  if (value.is_string()) return std::string(value.get_string());
  return json::to_compact(value);
}

void ask_setting_consent(ServerState& state, const model::AgentIdentity& caller, std::string_view key,
                         const json::value& value, std::string_view party) {
  if (!session_of_agent(state, caller)) {
    throw api_error_text(
        "permission_needed",
        fmt::format("{} sends to {}; an agent turns it on only with the human's permission, which it asks for in "
                    "its thread of a zenip session. Outside a session, set it in the settings page.",
                    key, party));
  }
  // Filing needs the agents' permission requests, which this server does not keep yet.
  // Refusing keeps the rule: nothing that sends data away is turned on unasked.
  throw Error(fmt::format("asking the human about {} = {} (sends to {})", key, consent_value_text(value), party),
              Error("this server cannot file permission requests yet; set it in the settings page"));
}

}  // namespace zenip::server::api
