#include "server/conversations/addressees.hpp"

#include <algorithm>
#include <fmt/format.h>

#include "core/error.hpp"
#include "model/sessions/session.hpp"
#include "server/sessions/acting_agent.hpp"
#include "server/conversations/message_rules.hpp"
#include "server/threads/mentions.hpp"
#include "server/state/server_state.hpp"
#include "server/threads/thread_store.hpp"

namespace zenip::server {
namespace {

bool identity_empty(const model::AgentIdentity& identity) { return identity == model::AgentIdentity{}; }

// The session's collaborator of that name: one that has not left, else the last one.
std::optional<model::Collaborator> collaborator_named(const model::Session& session, std::string_view name) {
  const model::Collaborator* found = nullptr;
  for (const auto& collaborator : session.collaborators) {
    if (collaborator.name != name) continue;
    if (!collaborator.left_at) return collaborator;
    found = &collaborator;
  }
  if (found == nullptr) return std::nullopt;
  return *found;
}

// The identity to record when no collaborator writes: the session's stored one unless
// the caller plainly sits in another terminal.
std::optional<model::AgentIdentity> notifier_or_caller(ServerState& state, const std::string& session_id,
                                                       const std::optional<model::AgentIdentity>& caller) {
  std::optional<model::AgentIdentity> stored;
  {
    auto store = state.lock_store();
    model::Session* session = session_in_store(*store, session_id);
    if (session != nullptr && session->notifier && !identity_empty(session->notifier->agent)) {
      stored = session->notifier->agent;
    }
  }
  if (!stored) return caller;
  if (!caller) return stored;
  auto caller_key = model::agent_terminal_key(*caller);
  auto stored_key = model::agent_terminal_key(*stored);
  if (!caller_key || (stored_key && *stored_key == *caller_key)) return stored;
  return caller;
}

}  // namespace

void find_active_agent(ServerState& state, const std::optional<std::string>& session_id,
                       const std::vector<std::string>& names) {
  if (names.empty()) return;
  if (!session_id) throw Error("--to needs a document that belongs to a session");
  auto store = state.lock_store();
  const model::Session* session = session_in_store(*store, *session_id);
  if (session == nullptr) throw Error(fmt::format("unknown session `{}`", *session_id));
  for (const auto& name : names) {
    const auto& all = session->collaborators;
    if (std::any_of(all.begin(), all.end(), [&](const auto& c) { return c.name == name; })) continue;
    std::vector<std::string> active;
    for (const auto& collaborator : all) {
      if (!collaborator.left_at) active.push_back(collaborator.name);
    }
    throw Error(fmt::format("no agent named `{}` works on session `{}`; active: {}", name, session->name,
                            active.empty() ? std::string("none") : fmt::format("{}", fmt::join(active, ", "))));
  }
}

MessageAddressees resolve_message_addressees(ServerState& state, const std::optional<std::string>& session_id,
                                             bool agent_author, const std::optional<model::AgentIdentity>& identity,
                                             const std::optional<std::string>& as, const std::vector<std::string>& to,
                                             const std::optional<std::string>& reply_to, std::string_view body) {
  MessageAddressees result;
  result.to = clean_addressees(to);
  find_active_agent(state, session_id, result.to);
  if (reply_to) {
    auto cleaned = clean_addressees({*reply_to});
    if (!cleaned.empty()) {
      find_active_agent(state, session_id, cleaned);
      result.reply_to = cleaned.front();
    }
  }
  if (!agent_author) return result;
  if (!session_id) {
    result.identity = identity;
    return result;
  }
  result.writer = resolve_acting_agent(state, *session_id, identity.value_or(model::AgentIdentity{}), as);
  std::optional<model::Collaborator> writer;
  std::vector<std::string> others;
  {
    auto store = state.lock_store();
    if (const model::Session* session = session_in_store(*store, *session_id)) {
      if (result.writer) writer = collaborator_named(*session, *result.writer);
      for (const auto& collaborator : session->collaborators) {
        if (collaborator.name != result.writer) others.push_back(collaborator.name);
      }
    }
  }
  for (auto& name : find_mentions(body, others)) {
    if (std::find(result.to.begin(), result.to.end(), name) == result.to.end()) result.to.push_back(std::move(name));
  }
  if (writer) {
    if (!identity_empty(writer->agent)) result.identity = writer->agent;
    if (result.identity && identity && writer->role == model::Role::subagent) {
      result.identity->pane = identity->pane;
      result.identity->session = identity->session;
    }
  } else {
    result.identity = notifier_or_caller(state, *session_id, identity);
  }
  return result;
}

std::vector<std::string> thread_addressee(const model::Comment& thread) {
  const auto of = [](const auto& message) -> std::vector<std::string> {
    if (message.reply_to) return {*message.reply_to};
    if (message.collaborator) return {*message.collaborator};
    return {};
  };
  for (auto reply = thread.replies.rbegin(); reply != thread.replies.rend(); ++reply) {
    if (reply->author == model::Author::agent) return of(*reply);
  }
  if (thread.author == model::Author::agent) return of(thread);
  return {};
}

}  // namespace zenip::server
