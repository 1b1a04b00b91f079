#pragma once
// How status lines name agents and places in line.
#include <cstdint>
#include <optional>
#include <string>

#include "model/shared/agent.hpp"

namespace zenip::waits {

// The identity's label; else its product by `kind` ("claude" gives "Claude",
// "gemini" "Google Gemini", any case); else "Agent".
std::string agent_display_name(const std::optional<model::AgentIdentity>& agent);
std::string agent_display_name(const model::AgentIdentity* agent);

// "first", "2nd", "3rd", then "{n}th" for every other number (0, 11, 21, 22 alike).
std::string ordinal_word(std::uint64_t n);

}  // namespace zenip::waits
