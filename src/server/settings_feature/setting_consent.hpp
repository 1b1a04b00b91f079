#pragma once
// The human's consent to a setting change an agent asks for: turning on something
// that sends data off this computer. The settings page's own methods never ask.
#include <string>
#include <string_view>

#include "core/json.hpp"
#include "model/shared/agent.hpp"
#include "server/async/task.hpp"

namespace zenip::server::api {

struct Call;

// The value as a person reads it in a summary: a text as it is, anything else as
// its compact JSON ("true", "3").
std::string consent_value_text(const json::value& value);

// Asks the human in the caller's thread whether `key` may become `value`, which sends
// data to `party`: files a permission request ("zenip config set", options Allow and
// Deny) and waits for the decision as a coroutine, holding no lock. Returns when the
// human allowed; fails without changing anything:
//   `permission_needed` "<key> sends to <party>; an agent turns it on only with the
//   human's permission, ..." at once when the caller works in no live session;
//   `permission_denied` "the human did not allow <key> = <value>" when the human
//   denied, the request went, the server stopped, or the caller left and the request
//   was withdrawn unwatched.
async::Task<void> ask_setting_consent(Call& call, model::AgentIdentity caller, std::string key, json::value value,
                                      std::string party);

}  // namespace zenip::server::api
