#pragma once
// Who a new message is for and who writes it. A message goes to the session's lead
// unless it names agents (`to`, and for an agent's message the agents its text
// mentions as @name); a reply can name the agent the human's answer is to reach
// (`reply_to`). For an agent's message the writing collaborator and the identity to
// record with the message are worked out from the caller's identity and the session.
//
// Every name given is checked against the session's collaborators. Each lookup takes
// the state lock for itself; nothing here changes the state.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/shared/agent.hpp"
#include "model/conversations/comment.hpp"

namespace zenip::server {

class ServerState;

struct MessageAddressees {
  std::vector<std::string> to;
  std::optional<std::string> writer;  // the collaborator that writes; agents only
  std::optional<model::AgentIdentity> identity;  // to record for the writer; agents only
  std::optional<std::string> reply_to;
};

// No names: fine. Else each must be the name of a collaborator of the session (one
// that left included). Fails "--to needs a document that belongs to a session",
// "unknown session `<id>`" or "no agent named `<name>` works on session `<session
// name>`; active: <names of those not gone, or none>".
void find_active_agent(ServerState& state, const std::optional<std::string>& session_id,
                       const std::vector<std::string>& names);

// The addressees of a message about to be stored (the rules of the file comment).
MessageAddressees resolve_message_addressees(ServerState& state, const std::optional<std::string>& session_id,
                                             bool agent_author, const std::optional<model::AgentIdentity>& identity,
                                             const std::optional<std::string>& as, const std::vector<std::string>& to,
                                             const std::optional<std::string>& reply_to, std::string_view body);

// The agent the newest agent message of the thread points on to: its reply_to, else
// its writer; none when no agent wrote or it names neither.
std::vector<std::string> thread_addressee(const model::Comment& thread);

}  // namespace zenip::server
