#pragma once
// A collaborator joins ephemeral (a subagent a hook reported, say) and stays so until it
// has lived for the ephemeral time; the agent pass of sessions/agent_states.hpp then
// settles it. The notifier asks which sessions hold such an agent whose time is up,
// so that they are settled on its tick even when nothing else touches them.
#include <chrono>
#include <string>
#include <vector>

#include "core/time.hpp"
#include "model/sessions/session.hpp"

namespace zenip::server {

// ZENIP_EPHEMERAL_MS, read on each call: a whole number of milliseconds (an optional
// leading sign, then digits, within the 64-bit range); else 30 seconds.
std::chrono::milliseconds ephemeral_timeout();

// Whether `joined_at` lies at least the ephemeral time before `now`.
bool ephemeral_time_is_up(time::Timestamp joined_at, time::Timestamp now);

// The ids, in store order, of the sessions (closed ones too) with a present ephemeral
// collaborator whose time is up.
std::vector<std::string> sessions_with_expired_ephemeral(const std::vector<model::Session>& sessions,
                                                         time::Timestamp now);

}  // namespace zenip::server
