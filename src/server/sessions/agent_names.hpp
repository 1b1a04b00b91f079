#pragma once
// Which texts are agent names: the name the human writes after `@`. A name has 1 to
// 40 characters from a-z, 0-9, `-`, `_` and `.`, and begins and ends with a letter or
// digit. Every operation that creates an agent under a given name checks it here.
#include <optional>
#include <string>
#include <string_view>

#include "model/shared/agent.hpp"

namespace zenip::server {

// The text turned into a name: trimmed, lower-cased (Unicode), every run of other
// characters made one `-`, non-alphanumerics cut from both ends, at most 40
// characters. None when nothing is left.
std::optional<std::string> normalize_agent_name(std::string_view text);

// The text when it is a name already; else fails "`<text>` is no agent name: use lower
// case letters, digits, `-`, `_` and `.`".
std::string check_agent_name(std::string_view text);

// The name of an agent that gives none: from the identity's name, else its kind, else
// the first word of its label; "agent" when nothing is left.
std::string default_agent_name(const model::AgentIdentity& identity);

}  // namespace zenip::server
