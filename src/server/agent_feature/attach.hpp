#pragma once
// Attaching an agent to a session (`session.attach`) and detaching it
// (`session.detach`). An agent that attaches without a parent becomes the session's
// lead and retires a lead that runs in another pane; one that names a parent joins as
// its delegate. Attaching again from the same pane updates the agent's record in place.
#include <optional>
#include <string>
#include <string_view>

#include "model/shared/agent.hpp"
#include "model/agents/agent_params.hpp"
#include "server/sessions/sessions.hpp"

namespace zenip::server {

class ServerState;

struct AttachRequest {
  model::Notifier channel;  // the new channel: target, kinds, identity, attached_at
  // False for an agent outside herdr: it gets no channel (nothing is pushed to it) and
  // is found again by its pane or agent tool session, else by its name.
  bool pushed = true;
  std::optional<std::string> name;
  std::optional<std::string> parent;
  std::optional<std::string> thread;
  std::optional<std::string> task;
};

// The channel an attach builds from its parameters, attached at `now`.
AttachRequest attach_request(const model::SessionAttachParams& params, time::Timestamp now);

SessionResult handle_session_attach(ServerState& state, std::string_view session, const AttachRequest& attach);

// The session a detach works on: the named one; without a name of either, the session
// the caller works in, else the only live one; with only an agent name, the live
// session with an active agent of that name.
std::string detach_session(ServerState& state, const model::DetachParams& params);

// With a name: that agent ends. Without one: the caller's own collaborator ends; a
// caller that is no agent of the session changes nothing and fails, saying how to
// name the agent.
SessionResult handle_session_detach(ServerState& state, std::string_view session,
                                    const std::optional<std::string>& name, const model::AgentIdentity& caller);

}  // namespace zenip::server
