#pragma once
// Bringing a loaded store up to date: the upgrades that run on every load (each does
// nothing when its condition does not hold, so running one twice changes nothing) and
// the one-time compaction of files that predate the slim event log.
#include <string>

#include "model/shared/agent.hpp"
#include "model/conversations/comment.hpp"
#include "model/sessions/session.hpp"
#include "server/persist/store.hpp"

namespace zenip::server::persist {

// Empties what a comment event need not carry: text, references, code marks,
// attachments, agent, replies, notices and rule questions. The event log applies the
// same to every comment event it keeps.
void strip_comment_copy(model::Comment& comment);

// Drops the transient events from the log (the others keep their order and numbers,
// the cursor stays), strips the comment copies of the comment events, takes the
// channel from every collaborator that has left, and sets `compact_log`.
void compact_store(Store& store);

// When `old_links` is not set: the comment and reply counters as loaded.
void upgrade_old_links(Store& store);

// When `read_tracking` is false: every thread starts as read (its `seen_at` is its
// latest message's time), then the mark is set.
void upgrade_read_tracking(Store& store);

// A session with a notifier and no collaborator at all gains one lead collaborator
// made from the notifier.
void upgrade_session_notifier(model::Session& session);

// The collaborator name for an agent: its `name`, else its `kind`, else the first word
// of its `label`, in lower case with every run of other characters than letters and
// digits as one "-"; "agent" when that leaves nothing.
std::string collaborator_base_name(const model::AgentIdentity& agent);

// Raises every id counter to at least the highest number among the ids of its kind
// in the store ("c7" counts 7 for comments), so a counter that was lost or could not
// be read never hands out an id that a record already has.
void raise_counters_to_ids(Store& store);

// The upgrades of every load, in order: the counters raised to the ids, old links,
// read tracking, then each session's notifier.
void apply_load_upgrades(Store& store);

}  // namespace zenip::server::persist
