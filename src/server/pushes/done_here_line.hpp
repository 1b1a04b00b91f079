#pragma once
// The line that tells a delegate's parent that the delegate is done: its thread is
// resolved and it has nothing else open. What follows depends on its worktree: work
// not yet on main, changes not committed, a clean worktree that can go, or (without
// the flag `wait_conditions`, or when git cannot tell) how to check before ending it.
#include <optional>
#include <string>
#include <utility>

#include "model/events/event.hpp"
#include "model/sessions/session.hpp"
#include "server/pushes/worktree_advice.hpp"

namespace zenip::server::pushes {

// The recipient (the parent, reached as pushes reach it) and the line; none when the
// agent is not present, not marked done here, has no parent, or its parent is not
// reachable. `state` is the classified worktree, none when not classified.
std::optional<std::pair<std::string, std::string>> done_here_push_line(
    const model::EventPayload& payload, const model::Session& session, const std::optional<std::string>& thread_title,
    const std::optional<WorktreeInspection>& inspection, const std::optional<WorktreeState>& state);

}  // namespace zenip::server::pushes
