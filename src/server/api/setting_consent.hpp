#pragma once
// The human's consent to a setting change an agent asks for: turning on something
// that sends data off this computer. The settings page's own methods never ask.
#include <string>
#include <string_view>

#include "core/json.hpp"
#include "model/agent.hpp"

namespace zenip::server {
class ServerState;
}

namespace zenip::server::api {

// The value as a person reads it in a summary: a text as it is, anything else as
// its compact JSON ("true", "3").
std::string consent_value_text(const json::value& value);

// Asks the human in the caller's thread whether `key` may become `value`, which
// sends data to `party`. Fails without changing anything:
//   `permission_needed` "<key> sends to <party>; an agent turns it on only with the
//   human's permission, ..." when the caller works in no live session;
//   `invalid_request` when the request cannot be filed: this server keeps no
//   permission requests of agents yet, so a caller inside a session is told so
//   rather than let through.
// Takes the state lock briefly; call it from the blocking pool.
void ask_setting_consent(ServerState& state, const model::AgentIdentity& caller, std::string_view key,
                         const json::value& value, std::string_view party);

}  // namespace zenip::server::api
