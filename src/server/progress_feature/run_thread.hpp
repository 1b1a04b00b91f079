#pragma once
// The conversation a new run belongs to when the caller names none: of the session's
// open threads, the one whose newest message showing the run (in a `progress` block)
// was written last.
#include <optional>
#include <string>
#include <string_view>

#include "model/sessions/session.hpp"
#include "server/state/store.hpp"

namespace zenip::server {

// Under the state lock. An entry "agent/name" names the run of that agent; a bare
// name names it when the message has no known writer, the run has no agent, or the
// writer is the run's agent.
std::optional<std::string> find_run_thread(const Store& store, const model::Session& session,
                                           const std::optional<std::string>& agent, std::string_view name);

}  // namespace zenip::server
