#pragma once
// The Store as the state core keeps it: in memory behind the state lock
// (server_state.hpp). Its shape is the record state.json holds (server/persist/store.hpp);
// what the core adds is how a commit logs its events in it.
#include "model/events/event.hpp"
#include "server/persist/store.hpp"

namespace zenip::server {

// Appends a numbered event to the log (its conversation reduced) and drops the oldest
// while more than event_log_limit remain. Under the state lock. The event lends its
// conversation's replies and notices for the copy and gets them back, so that logging
// a reply to a long conversation does not copy the conversation.
void push_event(Store& store, model::Event& event);

}  // namespace zenip::server
