/*
 * Keeps the register of a session's agents: delegates are added, listed, retired and assigned to
 * threads here. A change does its slower or separate checks first and then runs one commit, which
 * looks the session up afresh, changes it and queues the session event. Notices for the threads
 * concerned are added in that same commit, after the change they tell of. Lookups hand out copies
 * made under the lock, never pointers into the store.
 */
#include "server/agent_feature/agent_register.hpp"

#include <fmt/format.h>

#include "core/error.hpp"
#include "git/choice.hpp"
#include "git/worktrees.hpp"
#include "server/features.hpp"
#include "server/sessions/agent_names.hpp"
#include "server/sessions/collaborators.hpp"
#include "server/sessions/calling_agent.hpp"
#include "server/state/clock.hpp"
#include "server/state/commit.hpp"
#include "server/state/events.hpp"
#include "server/threads/thread_store.hpp"

namespace zenip::server {
namespace {

// For a session whose id was known but which is not in the store when it is looked up there.
Error gone_session(std::string_view id) { return Error(fmt::format("unknown session `{}`", id)); }

model::Notice notice_of(model::NoticeKind kind, std::string agent, time::Timestamp at) {
  model::Notice notice;
  notice.kind = kind;
  notice.agent = std::move(agent);
  notice.at = at;
  return notice;
}

// The delegate's record as `agent.add` stores it, before its name is made unique.
model::Collaborator new_delegate(const AgentAdd& add, std::optional<std::string> parent, time::Timestamp now) {
  model::Collaborator c;
  c.name = add.name;
  c.role = model::Role::delegate;
  c.parent = std::move(parent);
  c.agent = add.agent;
  model::Notifier channel;
  // Needs a pane: `handle_agent_add` refuses an add without one before it gets here.
  channel.target = *add.agent.pane;
  channel.agent = add.agent;
  channel.attached_at = now;
  c.channel = std::move(channel);
  c.task = add.task;
  c.thread = add.thread;
  c.worktree = add.worktree;
  c.state = model::state_from_status(add.agent.status);
  c.state_since = now;
  // Marks a delegate that has a thread to work on but is not working yet. One already working, or
  // added without a thread, gets no such mark. It reads `c.state`, so the state must be set first.
  if (add.thread && c.state != model::AgentState::working) c.starting = now;
  c.joined_at = now;
  return c;
}

// The checks under the lock: the name and the pane are free among the active agents.
void check_free(const model::Session& session, const AgentAdd& add) {
  if (active_collaborator(session, add.name)) {
    throw Error(fmt::format("an agent named `{}` already works on session `{}`", add.name, session.name));
  }
  for (const auto& c : session.collaborators) {
    // An agent that left has freed its pane, and a subagent does not count as the holder of one.
    if (c.left_at || c.role == model::Role::subagent) continue;
    if (collaborator_pane_key(c) == add.agent.pane) {
      throw Error(fmt::format("an agent of this session already runs in pane {}", *add.agent.pane));
    }
  }
}

// The caller itself when it is an agent of this session, else the session's lead, else no parent.
std::optional<std::string> parent_for(const model::Session& session, const model::AgentIdentity& caller) {
  if (const auto* own = find_agent_collaborator(session, caller)) return own->name;
  if (const auto* lead = session_lead(session)) return lead->name;
  return std::nullopt;
}

}  // namespace

// Takes the lock itself, so it is called before a commit and not within one.
void check_thread_of_session(ServerState& state, std::string_view session_id, std::string_view thread_id) {
  auto store = state.lock_store();
  const model::Comment* thread = thread_in_store(*store, thread_id);
  if (thread == nullptr) throw Error(fmt::format("unknown thread `{}`", thread_id));
  if (thread->session_id != session_id) throw Error(fmt::format("thread `{}` belongs to another session", thread_id));
}

// A named session is only resolved here, not searched for the agent; the operation that follows
// does that. Without one, the name must be active in exactly one live session: none is an error,
// and two are an error too rather than a guess.
std::string session_of_agent_name(ServerState& state, const std::optional<std::string>& session,
                                  std::string_view name) {
  if (session) return resolve_session_id(state, *session);
  std::vector<std::string> found;
  {
    auto store = state.lock_store();
    for (const auto& s : store->sessions) {
      if (!s.closed && active_collaborator(s, name)) found.push_back(s.id);
    }
  }
  if (found.size() == 1) return found.front();
  if (found.empty()) throw Error(fmt::format("no live session has an active agent named `{}`", name));
  throw Error(fmt::format("several sessions have an agent named `{}`, name the session with --session", name));
}

AgentAdded handle_agent_add(ServerState& state, std::string_view session_text, AgentAdd add) {
  const std::string session_id = resolve_session_id(state, session_text);
  check_agent_name(add.name);
  // Done before the commit, so that the store is not held while git is asked. The path kept is the
  // root that git gives back.
  if (add.worktree) add.worktree = git::require_worktree_root(*state.features().git_choice.current(), *add.worktree);
  // Must stand before the commit, where `check_free` and `new_delegate` read the pane without
  // asking whether it is there.
  if (!add.agent.pane) throw Error("name the delegate's pane with --pane");
  if (add.thread) check_thread_of_session(state, session_id, *add.thread);
  const time::Timestamp now = server_now();
  std::string name = commit_state_events(state, [&](Store& store, ChangeList& changes) {
    model::Session* session = session_in_store(store, session_id);
    if (session == nullptr) throw gone_session(session_id);
    check_free(*session, add);
    // The stored name can differ from the one asked for, as `add_collaborator` makes it unique;
    // the notice and the result therefore use `stored`.
    std::string stored = add_collaborator(*session, new_delegate(add, parent_for(*session, add.caller), now));
    session->updated_at = now;
    queue_session_event(changes, *session);
    if (add.thread) add_comment_notice(store, changes, *add.thread, notice_of(model::NoticeKind::joined, stored, now));
    return stored;
  });
  // Read in a step of its own after the commit, so the session can be gone by then.
  auto result = session_result(state, session_id);
  if (!result) throw gone_session(session_id);
  return {std::move(*result), std::move(name)};
}

std::vector<model::Collaborator> handle_agent_list(ServerState& state, std::string_view session_text) {
  const std::string session_id = resolve_session_id(state, session_text);
  auto store = state.lock_store();
  const model::Session* session = session_in_store(*store, session_id);
  if (session == nullptr) throw gone_session(session_text);
  // The list is built before the lock is released at the end of the function.
  return list_agents_in_order(session->collaborators);
}

SessionResult handle_agent_remove(ServerState& state, std::string_view session_id, std::string_view name) {
  commit_state_events(state, [&](Store& store, ChangeList& changes) {
    const time::Timestamp now = server_now();
    model::Session* session = session_in_store(store, session_id);
    if (session == nullptr) throw gone_session(session_id);
    // Tested before retiring, so that a wrong name is reported and the session stays untouched,
    // with no new `updated_at` and no event.
    if (!active_collaborator(*session, name)) {
      throw Error(fmt::format("no active agent named `{}` in session `{}`", name, session->name));
    }
    RetiredAgents retired = retire_collaborator(*session, name, now);
    session->updated_at = now;
    queue_session_event(changes, *session);
    // `retired` holds what the retirement left to announce, so this can only follow it.
    add_comment_notices(store, changes, retired, now);
  });
  auto result = session_result(state, session_id);
  if (!result) throw gone_session(session_id);
  return std::move(*result);
}

void handle_agent_assign(ServerState& state, std::string_view session_id, std::string_view name,
                         std::string_view thread_id) {
  // A thread of another session would show the agent joining where it does not work.
  check_thread_of_session(state, session_id, thread_id);
  const time::Timestamp now = server_now();
  commit_state_events(state, [&](Store& store, ChangeList& changes) {
    // Asked again under the commit's lock, because the thread can have gone since the check above.
    if (thread_in_store(store, thread_id) == nullptr) throw Error(fmt::format("unknown thread `{}`", thread_id));
    model::Session* session = session_in_store(store, session_id);
    model::Collaborator* agent = session ? active_collaborator(*session, name) : nullptr;
    if (agent == nullptr) throw Error(fmt::format("no agent `{}` works on this session", name));
    // The first assignment stays: an agent that has a thread keeps it, whichever thread is named
    // now. This is no error, and it causes neither a save, an event nor a second notice.
    if (agent->thread) {
      changes.skip_save = true;
      return;
    }
    agent->thread = std::string(thread_id);
    queue_session_event(changes, *session);
    add_comment_notice(store, changes, thread_id, notice_of(model::NoticeKind::joined, std::string(name), now));
  });
}

// Goes by `collaborator_named` and does not itself ask whether the agent is still active, unlike
// `active_session_agent` below. An unknown session and an unknown name both give none.
std::optional<model::Collaborator> session_agent_by_name(ServerState& state, std::string_view session_id,
                                                         std::string_view name) {
  auto store = state.lock_store();
  const model::Session* session = session_in_store(*store, session_id);
  if (session == nullptr) return std::nullopt;
  const model::Collaborator* found = model::collaborator_named(session->collaborators, name);
  if (found == nullptr) return std::nullopt;
  return *found;
}

std::optional<model::Collaborator> active_session_agent(ServerState& state, std::string_view session_id,
                                                        std::string_view name) {
  auto store = state.lock_store();
  const model::Session* session = session_in_store(*store, session_id);
  const model::Collaborator* found = session ? active_collaborator(*session, name) : nullptr;
  if (found == nullptr) return std::nullopt;
  // A copy, which the caller can keep after the lock is gone; later changes to the agent do not
  // show in it.
  return *found;
}

}  // namespace zenip::server
