/*
 * Works out which session, collaborator, conversation and document an agent's questions belong to.
 * handle_questions_place resolves the caller to a session and a collaborator, then asks
 * collaborator_thread, which climbs the parent chain and falls back on the latest message found by
 * thread_written_in. The thread decides the document; when none is found in the store, the
 * session's first document stands in. All steps after the first session lookup share one hold of
 * the state lock, since they keep pointers into the store.
 */
#include "server/questions_feature/place.hpp"

#include <set>

#include "server/sessions/calling_agent.hpp"
#include "server/state/server_state.hpp"
#include "server/state/store.hpp"

namespace zenip::server {
namespace {

// The thread of the open conversation of the session in which one of `names` wrote
// the latest message.
std::optional<std::string> thread_written_in(const model::Session& session, const Store& store,
                                             const std::set<std::string>& names) {
  std::optional<std::string> found;
  time::Timestamp latest;
  auto consider = [&](const model::Comment& thread, const std::optional<std::string>& by, time::Timestamp at) {
    if (!by || !names.contains(*by)) return;
    // On equal times the message visited later wins. With a message at 10 in one thread and a
    // reply at 12 in another, the second thread is the answer.
    if (!found || at >= latest) {
      found = thread.id;
      latest = at;
    }
  };
  for (const auto& thread : store.comments) {
    if (thread.session_id != session.id || thread.status != model::CommentStatus::open) continue;
    consider(thread, thread.collaborator, thread.created_at);
    for (const auto& reply : thread.replies) consider(thread, reply.collaborator, reply.created_at);
  }
  return found;
}

}  // namespace

std::optional<std::string> collaborator_thread(const model::Session& session, const Store& store,
                                               const std::string& name) {
  std::set<std::string> names;
  const model::Collaborator* at = model::collaborator_named(session.collaborators, name);
  std::string current = name;
  // The names seen so far also stop a parent chain that loops. If c has no thread, its parent b
  // has one and b's parent a has another, b's is returned and a is not looked at.
  while (at && !names.contains(current)) {
    names.insert(current);
    if (at->thread) return at->thread;
    if (!at->parent) break;
    current = *at->parent;
    at = model::collaborator_named(session.collaborators, current);
  }
  // Covers a name that matches no collaborator: the loop then never ran, yet messages under that
  // name still count.
  names.insert(name);
  return thread_written_in(session, store, names);
}

std::optional<model::Place> handle_questions_place(ServerState& state, const model::AgentIdentity& caller,
                                                   const std::optional<std::string>& agent_id) {
  auto session_id = session_of_agent(state, caller);
  if (!session_id) return std::nullopt;
  auto store = state.lock_store();
  const model::Session* session = nullptr;
  for (const auto& candidate : (*store).sessions) {
    if (candidate.id == *session_id) session = &candidate;
  }
  // The session was resolved before this lock was taken, so it can be gone by now.
  if (!session) return std::nullopt;
  const model::Collaborator* collaborator = find_agent_collaborator(*session, caller);
  if (!collaborator) return std::nullopt;
  if (agent_id) {
    for (const auto& candidate : session->collaborators) {
      // An id that matches no active subagent is no failure: the caller's own collaborator stays
      // chosen.
      if (!candidate.left_at && candidate.role == model::Role::subagent && candidate.subagent_id == *agent_id) {
        collaborator = &candidate;
        break;
      }
    }
  }
  model::Place place;
  place.session = session->name;
  place.name = collaborator->name;
  place.lead = collaborator->role == model::Role::lead;
  place.subagent = collaborator->role == model::Role::subagent;
  place.thread = collaborator_thread(*session, *store, collaborator->name);
  bool found = false;
  if (place.thread) {
    for (const auto& thread : (*store).comments) {
      if (thread.id != *place.thread) continue;
      place.document = thread.document_id;
      place.title = thread.title;
      found = true;
      break;
    }
  }
  // Also reached when the thread id is set but the store holds no such thread; the id is still
  // reported, with no title filled in here.
  if (!found) {
    for (const auto& document : (*store).documents) {
      if (document.session_id == session->id) {
        place.document = document.id;
        break;
      }
    }
  }
  return place;
}

}  // namespace zenip::server
