#pragma once
// What the server derives about a session's agents from its threads, their terminal
// status and their open permission requests, in one pass: the thread a delegate
// joined from, whether an agent works, asks, is done or idles, where an asking agent
// waits, and whether a delegate is done here and its lead was told. Every commit that
// can change these runs the pass under the state lock, and queues the session's
// update when it reports a change:
//
//   if (refresh_session_agents(*session, store.comments, now, changes)) queue_session_event(changes, *session);
#include <vector>

#include "core/time.hpp"
#include "model/conversations/comment.hpp"
#include "model/sessions/session.hpp"
#include "server/state/commit.hpp"

namespace zenip::server {

// Re-derives the agent facts of `session`; may add `joined` notices to `threads` (with
// a `comment_updated` each) and `agent_done_here` events. True when anything changed.
// Takes no lock, does no I/O beyond reading the `wait_conditions` flag when a
// delegate's verdict depends on it.
bool refresh_session_agents(model::Session& session, std::vector<model::Comment>& threads, time::Timestamp now,
                            ChangeList& changes);

// The same pass for the session of `session_id` in the store, queuing the session's
// update when it changed; nothing for an unknown session.
void refresh_agents_of_session(Store& store, ChangeList& changes, const std::optional<std::string>& session_id,
                               time::Timestamp now);

}  // namespace zenip::server
