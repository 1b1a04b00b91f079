#pragma once
// What the conversation handlers, the sessions and the waits share inside one hold of
// the state lock: finding a thread or a session in the store, keeping a session's
// activities in step with a thread, and the answer built from a thread copy. Callers
// hold the lock.
#include <optional>
#include <string>
#include <string_view>

#include "model/agents/activity.hpp"
#include "model/conversations/comment.hpp"
#include "model/pages/book_outline.hpp"
#include "model/documents/document.hpp"
#include "model/sessions/session.hpp"
#include "server/state/commit.hpp"
#include "model/conversations/comment_params.hpp"
#include "server/state/store.hpp"

namespace zenip::book {
struct Book;
}

namespace zenip::server {

// The first thread with exactly that id; none when there is none. Inside a commit's
// change the thread found counts as changed by it (the journal writes it).
model::Comment* thread_in_store(Store& store, std::string_view thread_id);
// Like thread_in_store, failing "unknown comment `<id>`".
model::Comment& stored_thread(Store& store, std::string_view thread_id);
model::Session* session_in_store(Store& store, std::string_view session_id);
model::Document* document_in_store(Store& store, std::string_view document_id);

// In the thread's session: drops the activities on the thread (with a new activity,
// only those of the same agent terminal) and appends the new one; queues
// `session_updated` when the session changed. No session: nothing.
void update_thread_activities(Store& store, ChangeList& changes, const model::Comment& thread,
                              std::optional<model::Activity> activity);
// After an agent's reply: that agent's activity on the thread (by its terminal) is
// replaced by the new one, or dropped without one; `session_updated` when it changed.
void record_reply_activity(Store& store, ChangeList& changes, const model::Comment& thread,
                           const model::AgentIdentity& agent, std::optional<model::Activity> activity);

// The page of the book (archived ones excepted) with exactly that key; none else.
const model::PageEntry* book_page_entry(const book::Book& book, std::string_view key);

// "{base}/d/{document}/c/{thread}".
std::string thread_url(ServerState& state, const model::Comment& thread);

// The answer of a thread copy: with its address and the hint when given.
model::CommentResult comment_result(ServerState& state, model::Comment thread, std::optional<std::string> hint = {});

}  // namespace zenip::server
