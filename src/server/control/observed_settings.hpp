#pragma once
// The settings an agent is seen to run with, rather than those the server stored: for
// Claude Code, its session transcript (since the last switch) over the stored ones; for
// OpenCode, the model and variant its status line shows.
#include <optional>

#include "model/agents/collaborator.hpp"
#include "model/agents/control.hpp"

namespace zenip::server::control {

struct CatalogState;

// Nothing when nothing is seen (another tool, no transcript, nothing stored either).
std::optional<model::Settings> observed_agent_settings(CatalogState& catalog, const model::Collaborator& agent);

}  // namespace zenip::server::control
