#pragma once
// The server clock: every time the server stores or shows (an event's `ts`, a
// comment's time, `started_at`) comes from here, so that one place can fix the clock
// for demonstrations and tests. Today it is the system's UTC time; the fixed clock
// that ZENIP_NOW sets is added here by the server start.
#include "core/time.hpp"

namespace zenip::server {

time::Timestamp server_now();

}  // namespace zenip::server
