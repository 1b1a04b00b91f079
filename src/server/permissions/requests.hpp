#pragma once
// Permission requests in the server's state: an agent tool asks for a tool use
// (`permission.ask`), the human decides in the pages (`permission.decide`), the hook
// takes it back (`permission.withdraw`), the agent shows it was answered in its own
// terminal (settling), or the expiry step decides it (expiry.hpp). Every decision goes
// through decide_permission_request, which announces `permission_decided`, notes it
// in the request's thread and saves the store.
//
// Each operation takes the state lock itself (never call one while holding it);
// pending_permission_of_agent and add_permission_notice are steps run under it.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.hpp"
#include "model/shared/agent.hpp"
#include "model/shared/permission.hpp"
#include "model/permissions/permission_params.hpp"
#include "model/sessions/session.hpp"
#include "server/permissions/watches.hpp"
#include "server/state/commit.hpp"

namespace zenip::server {
class ServerState;
}

namespace zenip::server::permissions {

// The tool a setting's consent is filed under (setting_consent.hpp). Only the pages
// ask it: no dialog of the agent tool put it to the human, so the agent going on
// (using a tool, ending its turn) answers nothing, and settling passes it by. It ends
// by the human's choice or by lapsing.
inline constexpr std::string_view setting_consent_tool = "zenip config set";

// What the ask files, prepared from the method's parameters.
struct PreparedAsk {
  model::AgentIdentity caller;
  std::optional<std::string> agent_id;  // none when empty
  std::optional<std::string> key;
  std::string tool;
  std::optional<std::string> summary;
  json::value input;
  std::vector<model::PermissionOption> options;
};

// From the params: a caller without `session` takes a non-empty `session_id`; an
// empty `agent_id` counts as none; a missing summary is the tool input's summary.
PreparedAsk prepare_ask(model::PermissionAskParams params);

// A filed (or found again by its key) request, with the wait already counted for it:
// the count is registered in the same step that makes the request visible, so the
// expiry step can never find a fresh request unwatched.
struct FiledRequest {
  model::PermissionRequest request;
  WatchRegistration watch;
};

// None when the caller works in no live session or is no collaborator there.
std::optional<FiledRequest> handle_permission_ask(ServerState& state, const PreparedAsk& ask);

// The session's undecided requests, in the order asked; empty for an unknown session.
std::vector<model::PermissionRequest> handle_permission_list(ServerState& state, std::string_view session_id);

// The human's choice. Fails with "unknown permission request `p9`", "permission request
// `p1` is decided already" or "`maybe` is no answer to `p1`; it offers once, deny".
model::PermissionRequest handle_permission_decide(ServerState& state, std::string_view id, std::string_view option,
                                                  const std::optional<std::string>& message);

// The first undecided request of any session with that key, decided `deny` by
// `terminal`; none when there is none (or it was decided in between).
std::optional<model::PermissionRequest> handle_permission_withdraw(ServerState& state, std::string_view key);

// The requests the agent answered in its own terminal, decided `allow` by `terminal`.
// With a tool and a fingerprint (it used a tool): the first undecided request of that
// tool and input asked by the caller or one of its subagents; without them (it
// stopped): every undecided request of the caller's own collaborator. Another agent's
// requests are never settled, nor a setting's consent. Gives the requests it decided.
std::vector<model::PermissionRequest> settle_agent_permission_requests(ServerState& state,
                                                                       const model::AgentIdentity& caller,
                                                                       const std::optional<std::string>& tool,
                                                                       const std::optional<std::string>& fingerprint);

// Records the decision once. Fails with "unknown permission request `p9`" or
// "permission request `p1` is decided already".
model::PermissionRequest decide_permission_request(ServerState& state, std::string_view id,
                                                   model::PermissionDecision decision);

// A copy of the request with that id (sessions in order, then requests in order).
std::optional<model::PermissionRequest> permission_request_by_id(ServerState& state, std::string_view id);

// Under the lock: the named collaborator's `request` becomes a copy of its oldest
// undecided request, or none.
void pending_permission_of_agent(model::Session& session, std::string_view name);

// Under the lock: a `permission` notice in the thread (the request without its input).
void add_permission_notice(Store& store, ChangeList& changes, std::string_view thread_id,
                           const model::PermissionRequest& request, time::Timestamp now);

// Under the lock: the thread an agent's request belongs to: its own or its nearest
// ancestor's `thread`, else the latest thread of the session in which it or an
// ancestor wrote.
std::optional<std::string> thread_of_agent(const model::Session& session, const std::vector<model::Comment>& comments,
                                           std::string_view name);

}  // namespace zenip::server::permissions
