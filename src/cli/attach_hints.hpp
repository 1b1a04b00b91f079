#pragma once
// What an agent that just attached must know of its setup, for standard error: the
// attach succeeded, but while herdr is off or missing nothing the human writes reaches
// its pane (the pushes wait), and without its tool's hooks its permission requests and
// questions never reach the human's pages.
#include <string>
#include <vector>

#include "model/agent.hpp"

namespace zenip::cli {

// One line per hint (each ending in a line feed); none when all is set up. Reads
// config.toml and the agent tool's settings; never fails.
std::vector<std::string> attach_hints(const model::AgentIdentity& identity);

}  // namespace zenip::cli
