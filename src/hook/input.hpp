#pragma once
// The hook's input and the caller record that goes with its requests.
#include <chrono>
#include <optional>

#include "core/json.hpp"
#include "model/shared/agent.hpp"

namespace zenip::hook {

inline constexpr std::chrono::milliseconds permission_input_deadline{5000};
inline constexpr std::chrono::milliseconds report_input_deadline{300};

// All of standard input as one JSON document, read by a thread of its own: none when
// the caller had not written it out within `deadline` (it keeps standard input open);
// JSON null for text that is no JSON document (the empty text and text that is not
// UTF-8 included). Input the caller wrote and closed in time is taken even when the
// reader thread, on a loaded machine, gets to it only after the deadline. The thread is
// detached, never joined: a caller that keeps standard input open leaves it blocked
// until the process ends.
std::optional<json::value> read_hook_input(std::chrono::milliseconds deadline);

// The caller as a hook tells it: only `pane`, HERDR_PANE_ID when HERDR_ENV is exactly
// "1" and the pane is set, valid text and not empty; else the empty identity.
model::AgentIdentity hook_caller();

}  // namespace zenip::hook
