#pragma once
// What an agent that just attached must know of its setup, for standard error: the
// attach succeeded, but while herdr is off or missing nothing the human writes reaches
// its pane (the pushes wait), and without its tool's hooks its permission requests and
// questions never reach the human's pages.
#include <optional>
#include <string>
#include <vector>

#include "model/shared/agent.hpp"

namespace zenip::cli {

// One line per hint (each ending in a line feed); none when all is set up. Reads
// config.toml and the agent tool's settings; never fails.
std::vector<std::string> attach_hints(const model::AgentIdentity& identity);

// The same for an agent that attached outside herdr: first that nothing is pushed to
// it and how it waits instead, then the hooks' hint.
std::vector<std::string> unpushed_attach_hints(const model::AgentIdentity& identity,
                                               const std::optional<std::string>& session);

}  // namespace zenip::cli
