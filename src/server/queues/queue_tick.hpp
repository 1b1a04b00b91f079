#pragma once
// The queues' share of the notifier's tick. Entries of agents that are no longer active
// in their session go (a new first agent is told with `queue_first`, "<first> left");
// a queue whose first entry has held its turn 30 minutes is marked overdue, once per
// turn, and reported to the session's lead with `queue_overdue`. While the flag
// `wait_conditions` is on, the conversations' statuses say who waits too long, and no
// queue is marked overdue.
#include "core/time.hpp"

namespace zenip::server {

class ServerState;

// One tick at the server's clock, with the flag as the settings say.
void check_queues_tick(ServerState& state);

// One tick at `now`; a quick look under the state lock first, so a tick with nothing
// to do commits nothing.
void check_queues_at(ServerState& state, time::Timestamp now, bool wait_conditions);

}  // namespace zenip::server
