#pragma once
// Claude Code's Stop hook (and the OpenCode plugin's idle session): when the agent's
// last word in a conversation says it works on it and it stops, the stop is held back
// once with a reason that names each such thread and how to answer it.
#include <optional>
#include <string>

#include "core/json.hpp"

namespace zenip::hook {

// The reason from `agent.unanswered`'s answer (a `Held` record); none when the answer
// does not read as one or names no thread. `wait_conditions` picks the hint.
std::optional<std::string> stop_reason(const json::value& held, bool wait_conditions);

// The whole hook: reads the input, asks the server, prints {"decision":"block",...}.
void stop_hook();

}  // namespace zenip::hook
