#pragma once
// What an agent says it works on (`session.activity`): one current report per agent
// and per subagent it reports for, shown beside the document; called without a
// document and a note it clears the caller's reports.
#include <optional>
#include <string>
#include <vector>

#include "model/agents/agent_params.hpp"
#include "model/sessions/session_results.hpp"

namespace zenip::server {

class ServerState;

// The sessions a report or clearing changes: the named one; else the document's
// session (the only live one for a document of none); else, for a clearing, every
// session holding one of the caller's activities, or the only live one (none: empty).
std::vector<std::string> resolve_activity_target(ServerState& state, const model::ActivityParams& params);

// The method: the SessionResult of the last session changed, or ActivityKept when no
// session was to change. Lookups fail `not_found`; a lone document or note
// `invalid_params`. Call it on the blocking pool.
model::ActivityResult session_activity(ServerState& state, const model::ActivityParams& params);

}  // namespace zenip::server
