/*
 * Joins agents to a session and lets them leave it. An attach request is built from the
 * parameters, checked against the session, and then applied in one commit: another lead is retired
 * if the newcomer takes that place, the agent's existing record is updated or a new one added, and
 * events and notices are queued. Whether the agent can be pushed to decides how its existing
 * record is recognised and whether it gets a channel. Leaving picks a session and an agent name
 * and hands both to handle_agent_remove.
 */
#include "server/agent_feature/attach.hpp"

#include <fmt/format.h>

#include "agent/identity.hpp"
#include "core/error.hpp"
#include "server/sessions/agent_names.hpp"
#include "server/agent_feature/agent_register.hpp"
#include "server/sessions/collaborators.hpp"
#include "server/sessions/calling_agent.hpp"
#include "server/state/clock.hpp"
#include "server/state/commit.hpp"
#include "server/state/events.hpp"
#include "server/threads/thread_store.hpp"

namespace zenip::server {
namespace {

// The pane the attaching agent runs in: its identity's, else the channel's target.
std::string caller_pane(const AttachRequest& attach) {
  return attach.channel.agent.pane.value_or(attach.channel.target);
}

// An agent outside herdr has no pane key of its own: it is the agent its pane or its
// agent tool's session finds, else the channel-less agent of the name it gives.
model::Collaborator* own_unpushed(model::Session& session, const AttachRequest& attach) {
  // The match is found again by address in the session's own list, which gives a pointer that may
  // be changed and filters out subagents. When the match is a subagent, the search goes on by
  // name.
  if (const auto* found = find_agent_collaborator(session, attach.channel.agent)) {
    for (auto& c : session.collaborators) {
      if (&c == found && c.role != model::Role::subagent) return &c;
    }
  }
  if (!attach.name) return nullptr;
  for (auto& c : session.collaborators) {
    // A name alone matches only an agent with neither channel nor pane, so an agent outside herdr
    // cannot take over the record of one that runs in a pane by giving its name.
    if (!c.left_at && c.role != model::Role::subagent && !c.channel && !c.agent.pane && c.name == *attach.name) return &c;
  }
  return nullptr;
}

// A pushed agent is known by its pane, whatever name it gives, so attaching again from the same
// pane updates its record rather than adding a second one.
model::Collaborator* own_attached(model::Session& session, const AttachRequest& attach, const std::string& pane) {
  if (!attach.pushed) return own_unpushed(session, attach);
  for (auto& c : session.collaborators) {
    if (!c.left_at && c.role != model::Role::subagent && collaborator_pane_key(c) == pane) return &c;
  }
  return nullptr;
}

// The request's channel is filled in even for an agent that is not pushed, because its identity is
// read from there; here it is kept out of the record.
std::optional<model::Notifier> channel_of(const AttachRequest& attach) {
  if (!attach.pushed) return std::nullopt;
  return attach.channel;
}

model::Collaborator new_attached(const AttachRequest& attach, model::Role role, time::Timestamp now) {
  model::Collaborator c;
  // Only a proposal: the name the session ends up with is the one add_collaborator returns.
  c.name = attach.name ? *attach.name : default_agent_name(attach.channel.agent);
  c.role = role;
  c.parent = attach.parent;
  c.agent = attach.channel.agent;
  c.channel = channel_of(attach);
  c.task = attach.task;
  c.thread = attach.thread;
  c.state = model::state_from_status(attach.channel.agent.status);
  c.joined_at = now;
  c.state_since = now;
  return c;
}

void update_attached(model::Session& session, model::Collaborator& c, const AttachRequest& attach,
                     model::Role role) {
  // Role, parent, identity and channel always follow the new request, so attaching again without a
  // parent clears the old one. Task and thread are kept unless the request gives new ones, and
  // joined_at is left alone.
  c.role = role;
  c.parent = attach.parent;
  c.agent = attach.channel.agent;
  c.channel = channel_of(attach);
  if (attach.task) c.task = attach.task;
  if (attach.thread) c.thread = attach.thread;
  // The list passed for the uniqueness check still holds `c` itself, so an unchanged name is
  // sorted out first and kept as it is.
  if (attach.name && *attach.name != c.name) c.name = model::unique_collaborator_name(*attach.name, session.collaborators);
  // Comes last because the role set above may have changed who leads.
  refresh_session_lead(session);
}

model::Notice joined_notice(std::string agent, time::Timestamp at) {
  model::Notice notice;
  notice.kind = model::NoticeKind::joined;
  notice.agent = std::move(agent);
  notice.at = at;
  return notice;
}

}  // namespace

AttachRequest attach_request(const model::SessionAttachParams& params, time::Timestamp now) {
  AttachRequest attach;
  // Only a herdr pane can be pushed to; an agent attached by a name of its own (from
  // outside herdr) waits with `zenip wait` and gets no channel.
  attach.pushed = agent::attach_pushed(params.agent, params.agent_info);
  attach.channel.transport = params.transport;
  attach.channel.target = params.agent;
  attach.channel.kinds = params.kinds;
  attach.channel.agent = params.agent_info;
  attach.channel.attached_at = now;
  attach.name = params.name;
  attach.parent = params.parent;
  attach.thread = params.thread;
  attach.task = params.task;
  return attach;
}

SessionResult handle_session_attach(ServerState& state, std::string_view session_text, const AttachRequest& attach) {
  // The name and thread checks run before the commit, so a failure leaves the session as it was.
  // check_thread_of_session takes the state lock itself and therefore belongs outside the commit.
  const std::string session_id = resolve_session_id(state, session_text);
  if (attach.name) check_agent_name(*attach.name);
  if (attach.thread) check_thread_of_session(state, session_id, *attach.thread);
  const time::Timestamp now = server_now();
  const std::string pane = caller_pane(attach);
  commit_state_events(state, [&](Store& store, ChangeList& changes) {
    // Looked up again inside the commit, as the session may have gone since its id was resolved.
    // This check and the parent check throw before anything is changed.
    model::Session* session = session_in_store(store, session_id);
    if (session == nullptr) throw Error(fmt::format("unknown session `{}`", session_id));
    if (attach.parent && !active_collaborator(*session, *attach.parent)) {
      throw Error(fmt::format("`{}` is no active agent of session `{}`", *attach.parent, session->name));
    }
    // The parent alone decides the role: with one the agent joins as a delegate, without one as
    // lead.
    const model::Role role = attach.parent ? model::Role::delegate : model::Role::lead;
    RetiredAgents retired;
    if (!attach.parent) {
      const model::Collaborator* lead = session_lead(*session);
      // Tells a lead attaching again from a newcomer. Example: the lead runs in pane p1; a
      // parentless attach from p1 updates it, while one from p2 retires it and takes its place.
      const bool own_lead = attach.pushed ? lead != nullptr && collaborator_pane_key(*lead) == pane
                                          : lead != nullptr && lead == own_attached(*session, attach, pane);
      // The name is copied because `lead` points into the collaborators that the retirement
      // changes.
      if (lead != nullptr && !own_lead) retired = retire_collaborator(*session, std::string(lead->name), now);
    }
    std::optional<std::string> added;
    // Searched only after the retirement, so that the pointer is fresh and agents just marked as
    // left are not matched.
    if (model::Collaborator* own = own_attached(*session, attach, pane)) {
      update_attached(*session, *own, attach, role);
    } else {
      added = add_collaborator(*session, new_attached(attach, role, now));
    }
    session->updated_at = now;
    queue_session_event(changes, *session);
    add_comment_notices(store, changes, retired, now);
    // Posted only for a newly added agent; one that attaches again joins no second time. `added`
    // carries the name as stored, which may differ from the one requested.
    if (added && attach.thread) add_comment_notice(store, changes, *attach.thread, joined_notice(*added, now));
  });
  auto result = session_result(state, session_id);
  if (!result) throw Error(fmt::format("unknown session `{}`", session_text));
  return std::move(*result);
}

std::string detach_session(ServerState& state, const model::DetachParams& params) {
  // A given target wins over the name. With neither, the caller's own session comes first and the
  // general resolution is the fallback.
  if (params.target) return resolve_session_target(state, params.target);
  if (!params.name) {
    if (auto own = session_of_agent(state, params.agent)) return *own;
    return resolve_session_target(state, std::nullopt);
  }
  // A name without a target must point to exactly one live session, otherwise the lookup fails.
  return session_of_agent_name(state, std::nullopt, *params.name);
}

SessionResult handle_session_detach(ServerState& state, std::string_view session_text,
                                    const std::optional<std::string>& name, const model::AgentIdentity& caller) {
  const std::string session_id = resolve_session_id(state, session_text);
  if (name) return handle_agent_remove(state, session_id, *name);
  // Only the caller's own collaborator goes: a process that is no agent of the
  // session must not end the session's lead.
  std::optional<std::string> own;
  {
    // The inner block releases the lock before handle_agent_remove, which works on the state
    // itself. The name is copied out because `c` is valid only while the lock is held.
    auto store = state.lock_store();
    if (const model::Session* session = session_in_store(*store, session_id)) {
      if (const auto* c = find_agent_collaborator(*session, caller)) own = c->name;
    }
  }
  if (own) return handle_agent_remove(state, session_id, *own);
  // Answering the session here would tell the caller it left while the agent stays.
  auto result = session_result(state, session_id);
  if (!result) throw Error(fmt::format("unknown session `{}`", session_text));
  const std::string& session_name = result->session.name;
  throw Error(fmt::format("this process is no agent of session `{}`: run `zenip detach` inside the agent's pane, "
                          "or name the agent with --name (`zenip agent list --session {}` lists them)",
                          session_name, session_name));
}

}  // namespace zenip::server
