#pragma once
// The expiry step of permission requests, run by the notifier on every tick: an
// undecided request past its `expires_at` is decided `expired`; one nobody has waited
// for during the unwatched delay is decided `withdrawn`; a decided request is removed
// from the store ten minutes after its decision.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/time.hpp"
#include "model/shared/permission.hpp"
#include "model/sessions/session.hpp"

namespace zenip::server {
class ServerState;
}

namespace zenip::server::permissions {

// Takes the watches lock and the state lock in turn, never together except to drop
// the watch entries of removed requests (watches lock first).
void expire_permission_requests(ServerState& state);

// (id, expires_at) of every undecided request, sessions in order. Under the lock.
std::vector<std::pair<std::string, time::Timestamp>> pending_permission_deadlines(
    const std::vector<model::Session>& sessions);

// Removes the requests decided 600 or more whole seconds before `now`, keeping the
// order of the others; true when it removed any.
bool prune_decided_permission_requests(std::vector<model::PermissionRequest>& requests, time::Timestamp now);

}  // namespace zenip::server::permissions
