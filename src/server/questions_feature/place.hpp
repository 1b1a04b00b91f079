#pragma once
// Where a calling agent's questions go (`questions.place`): the ask-question hook
// asks it before it hands the agent a ready questions block instead of the agent
// tool's own question dialog. Reads the store only.
#include <optional>
#include <string>

#include "model/questions/question_params.hpp"
#include "model/sessions/session.hpp"

namespace zenip::server {

class ServerState;
struct Store;

// None when the caller works in no live session.
std::optional<model::Place> handle_questions_place(ServerState& state, const model::AgentIdentity& caller,
                                                   const std::optional<std::string>& agent_id);

// The conversation a collaborator works in: its own `thread` or its nearest
// ancestor's, else the open thread of the session in which it or an ancestor wrote last.
std::optional<std::string> collaborator_thread(const model::Session& session, const Store& store,
                                               const std::string& name);

}  // namespace zenip::server
