#pragma once
// The first prompt of an agent the human starts from the pages: one to work on a
// session's documents, one to guide the tour. Inside herdr zenip types the human's
// messages into the agent's pane; outside it the agent must wait with `zenip wait`.
#include <string>
#include <string_view>

namespace zenip::agent {

// The session's name is inserted as it is, three times.
std::string agent_command_prompt(std::string_view session, bool in_herdr);

// The guide always attaches to the session `tour` as `guide`.
std::string guide_command_prompt(bool in_herdr);

}  // namespace zenip::agent
