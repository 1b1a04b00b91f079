#pragma once
// A page an agent changed through a method (a task ticked, a property set) rather than
// in its file: the file is re-hashed for the watches in that agent's name, as when the
// agent tool's hook reports a file it wrote, so the agent's own change stays silent.
#include <string_view>

#include "model/shared/agent.hpp"

namespace zenip::server {

class ServerState;

// The page of that exact key in the document (by id, else by path): its linked file
// when it has one, else its page file. Nothing for an unknown document or page, or a
// caller that is no agent of a live session; never fails, so the method's answer
// stands whatever happens here.
void note_agent_page_write(ServerState& state, std::string_view document, std::string_view page,
                           const model::AgentIdentity& caller);

}  // namespace zenip::server
