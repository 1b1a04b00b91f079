// The thread store's lookups and the answer built from a thread copy: what the
// conversation handlers, the sessions and the waits share inside one hold of the
// state lock.
#include "server/threads/thread_store.hpp"

#include <algorithm>
#include <fmt/format.h>

#include "book/book.hpp"
#include "model/events/event_session.hpp"
#include "server/state/errors.hpp"
#include "server/state/server_state.hpp"

namespace zenip::server {
namespace {

// Two identities count as one agent when their terminal keys are equal, whatever else in them
// differs.
bool same_agent_terminal(const model::AgentIdentity& a, const model::AgentIdentity& b) {
  return model::agent_terminal_key(a) == model::agent_terminal_key(b);
}

}  // namespace

// Hands out the stored element itself, not a copy. During a commit even a lookup that only reads
// marks the thread as changed; when committing_changes gives null, nothing is noted.
model::Comment* thread_in_store(Store& store, std::string_view thread_id) {
  auto it = std::find_if(store.comments.begin(), store.comments.end(),
                         [&](const model::Comment& c) { return c.id == thread_id; });
  if (it == store.comments.end()) return nullptr;
  // Found to be edited: the commit names it for the journal.
  if (ChangeList* changes = committing_changes()) changes->thread_changed(it->id);
  return &*it;
}

model::Comment& stored_thread(Store& store, std::string_view thread_id) {
  model::Comment* thread = thread_in_store(store, thread_id);
  // Throwing here lets callers use the reference without a null test.
  if (thread == nullptr) throw unknown_comment_error(thread_id);
  return *thread;
}

model::Session* session_in_store(Store& store, std::string_view session_id) {
  auto it = std::find_if(store.sessions.begin(), store.sessions.end(),
                         [&](const model::Session& s) { return s.id == session_id; });
  return it == store.sessions.end() ? nullptr : &*it;
}

model::Document* document_in_store(Store& store, std::string_view document_id) {
  auto it = std::find_if(store.documents.begin(), store.documents.end(),
                         [&](const model::Document& d) { return d.id == document_id; });
  return it == store.documents.end() ? nullptr : &*it;
}

namespace {

// The shared step behind both public updates. A null `agent` drops every activity on the thread;
// otherwise only those from that agent's terminal go, and other agents keep theirs.
void replace_activities(Store& store, ChangeList& changes, const model::Comment& thread,
                        const model::AgentIdentity* agent, std::optional<model::Activity> activity) {
  if (!thread.session_id) return;
  model::Session* session = session_in_store(store, *thread.session_id);
  if (session == nullptr) return;
  auto& activities = session->activities;
  const std::size_t before = activities.size();
  // Erasing comes before the append, or the new activity would match the test and be removed at
  // once. The size before and after tells whether anything was dropped.
  std::erase_if(activities, [&](const model::Activity& a) {
    return a.comment == thread.id && (agent == nullptr || same_agent_terminal(a.agent, *agent));
  });
  bool changed = activities.size() != before;
  if (activity) {
    activities.push_back(std::move(*activity));
    changed = true;
  }
  // Queued last, because the event is built from the session as it stands now. A new activity
  // counts as a change even when it equals the one it replaces.
  if (changed) changes.push(thread.session_id, std::nullopt, model::SessionUpdated{*session});
}

}  // namespace

void update_thread_activities(Store& store, ChangeList& changes, const model::Comment& thread,
                              std::optional<model::Activity> activity) {
  const model::AgentIdentity* agent = activity ? &activity->agent : nullptr;
  // The identity is copied because `activity` is moved away in the call below; a pointer into it
  // would then compare against a moved-from value.
  std::optional<model::AgentIdentity> key;
  if (agent != nullptr) key = *agent;
  replace_activities(store, changes, thread, key ? &*key : nullptr, std::move(activity));
}

// Without an activity this drops only the given agent's entry, where update_thread_activities
// would clear the whole thread. `agent` must not refer into the object moved into `activity`, nor
// into the session's own activities, which are erased while it is compared.
void record_reply_activity(Store& store, ChangeList& changes, const model::Comment& thread,
                           const model::AgentIdentity& agent, std::optional<model::Activity> activity) {
  replace_activities(store, changes, thread, &agent, std::move(activity));
}

// The result points into the book's outline, so it must not be used after the book is gone.
const model::PageEntry* book_page_entry(const book::Book& book, std::string_view key) {
  const auto& pages = book.outline.pages;
  auto it = std::find_if(pages.begin(), pages.end(), [&](const model::PageEntry& p) { return p.id == key; });
  return it == pages.end() ? nullptr : &*it;
}

model::CommentResult comment_result(ServerState& state, model::Comment thread, std::optional<std::string> hint) {
  model::CommentResult result;
  // The address reads the thread's ids, so it is made before the thread is moved into the result.
  result.url = thread_url(state, thread);
  result.comment = std::move(thread);
  result.hint = std::move(hint);
  return result;
}

std::string thread_url(ServerState& state, const model::Comment& thread) {
  return fmt::format("{}/d/{}/c/{}", state.server_url(), thread.document_id, thread.id);
}

}  // namespace zenip::server
