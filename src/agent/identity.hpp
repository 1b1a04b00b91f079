#pragma once
// Who is calling, as far as the command line's environment tells: the herdr pane the
// agent runs in and the agent tool's own session. The command runner puts it into the
// requests an agent sends, so the server can tie them to the agent's pane.
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "core/json.hpp"
#include "model/shared/agent.hpp"

namespace zenip::agent {

// The caller's identity with only `pane` and `session` filled: the pane when herdr runs
// the caller (`HERDR_ENV` exactly "1") and names a non-empty `HERDR_PANE_ID`; the session
// when `CLAUDE_CODE_SESSION_ID` is not empty. Never fails.
model::AgentIdentity caller_identity();

// Whether an `--agent` value can only be a herdr pane id (`w1:p7`): agent names hold no
// ":", so such a value is the pane to push to wherever the command runs.
bool names_herdr_pane(std::string_view agent);

// Whether `session.attach` with this `agent` value and the attaching agent's identity
// gets pushes: the value names a herdr pane (above), or it is the pane herdr runs the
// agent in (`agent_info.pane`, which herdr's environment alone fills, and whose id need
// hold no ":"). Any other value is an id of the agent's own: it waits with `zenip wait`.
bool attach_pushed(std::string_view agent, const model::AgentIdentity& agent_info);

// The pane that `attach` without `--agent` pushes to, or why there is none.
std::expected<std::string, std::string> herdr_pane_for_attach();

// The parameters of `queue.move`: `action`, `name`, `session`, `as`, `thread` (null when
// not given) and the caller's identity.
json::object queue_move_params(const std::string& action, const std::string& name,
                               const std::optional<std::string>& session, const std::optional<std::string>& as,
                               const std::optional<std::string>& thread);

}  // namespace zenip::agent
