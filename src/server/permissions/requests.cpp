/*
 * Keeps permission requests inside their sessions, with a copy of each agent's oldest open request
 * on its collaborator. Filing and deciding each run as one commit_state_events step that changes
 * the request, renews that copy, refreshes the session's agents and queues the events. The human's
 * answer, a withdrawal and settling first pick their request under a short lock, release it and
 * then decide. The request may change in that gap, so decide_permission_request checks it again
 * and the first decision wins.
 */
#include "server/sessions/agent_states.hpp"
#include "server/permissions/requests.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "core/error.hpp"
#include "core/text.hpp"
#include "integrations/tool_summary.hpp"
#include "model/conversations/notice.hpp"
#include "server/features.hpp"
#include "server/sessions/calling_agent.hpp"
#include "server/state/clock.hpp"
#include "server/state/events.hpp"
#include "server/state/server_state.hpp"
#include "server/persist/ids.hpp"

namespace zenip::server::permissions {

namespace {

std::string unknown_request(std::string_view id) { return fmt::format("unknown permission request `{}`", id); }
std::string decided_already(std::string_view id) { return fmt::format("permission request `{}` is decided already", id); }

// The pointer leads into the store, so use it only under the lock and while no session is added or
// removed.
model::Session* session_by_id(Store& store, std::string_view id) {
  for (auto& session : store.sessions) {
    if (session.id == id) return &session;
  }
  return nullptr;
}

// The request and its session, sessions in store order, then requests in order.
std::pair<model::Session*, model::PermissionRequest*> find_request(Store& store, std::string_view id) {
  for (auto& session : store.sessions) {
    for (auto& request : session.permissions) {
      if (request.id == id) return {&session, &request};
    }
  }
  return {nullptr, nullptr};
}

// Collaborators that left stay in the list, so a name alone could match one that is gone.
const model::Collaborator* active_named(const model::Session& session, std::string_view name) {
  for (const auto& collaborator : session.collaborators) {
    if (!collaborator.left_at && collaborator.name == name) return &collaborator;
  }
  return nullptr;
}

// The name the request is filed under: an active subagent with the tool's agent id,
// else the caller's own collaborator.
std::string asking_name(const model::Session& session, const model::Collaborator& caller,
                        const std::optional<std::string>& agent_id) {
  // An agent id that matches no active subagent is no error: the request is then filed under the
  // caller.
  if (agent_id) {
    for (const auto& collaborator : session.collaborators) {
      if (!collaborator.left_at && collaborator.role == model::Role::subagent &&
          collaborator.subagent_id == agent_id) {
        return collaborator.name;
      }
    }
  }
  return caller.name;
}

// The agent and every agent working for it, at any depth, by name.
std::vector<std::string> agent_and_helpers(const model::Session& session, const std::string& name) {
  // The list is both the result and the queue of names still to visit. With helper working for
  // main and scout for helper, it starts as {main}, the first pass adds helper and the second adds
  // scout. Adding a name only once also ends the loop when parents form a circle. Helpers that
  // left are included, so their open requests can still be settled.
  std::vector<std::string> names{name};
  // Goes by index and reads the size anew each round, because push_back may move the elements and
  // gives the loop more to visit.
  for (std::size_t at = 0; at < names.size(); ++at) {
    for (const auto& collaborator : session.collaborators) {
      if (collaborator.parent == names[at] &&
          std::find(names.begin(), names.end(), collaborator.name) == names.end()) {
        names.push_back(collaborator.name);
      }
    }
  }
  return names;
}

// An open request the agent answered by going on: one its tool's own dialog also put
// to the human. A setting's consent is asked in the pages alone.
bool settled_by_going_on(const model::PermissionRequest& request) {
  return !request.decision && request.tool != setting_consent_tool;
}

bool wrote_in(const model::Comment& thread, std::string_view name) {
  if (thread.collaborator == name) return true;
  return std::any_of(thread.replies.begin(), thread.replies.end(),
                     [&](const model::Reply& reply) { return reply.collaborator == name; });
}

// Must run inside a commit, since minting the id advances the store's counters. It only builds the
// request; the caller adds it to the session.
model::PermissionRequest file_request(Store& store, model::Session& session, const PreparedAsk& ask,
                                      std::string name, time::Timestamp now) {
  model::PermissionRequest request;
  request.id = persist::mint_id(store.counters, persist::IdKind::permission);
  request.key = ask.key;
  // Needs the name, so it comes before the move on the next line.
  request.thread = thread_of_agent(session, store.comments, name);
  request.collaborator = std::move(name);
  request.tool = ask.tool;
  request.summary = ask.summary;
  request.input = ask.input;
  request.options = ask.options;
  request.asked_at = now;
  request.expires_at = time::Timestamp{now.seconds + model::permission_lifetime_secs, now.nanos};
  return request;
}

}  // namespace

PreparedAsk prepare_ask(model::PermissionAskParams params) {
  PreparedAsk ask;
  ask.caller = std::move(params.caller);
  // A session named by the caller itself wins over session_id.
  if (!ask.caller.session && params.session_id && !params.session_id->empty()) ask.caller.session = params.session_id;
  if (params.agent_id && !params.agent_id->empty()) ask.agent_id = std::move(params.agent_id);
  ask.key = std::move(params.key);
  // The summary is made from the tool and the input, so this has to come before both are moved
  // away below.
  ask.summary = params.summary ? std::move(params.summary) : integrations::tool_summary(params.tool, params.input);
  ask.tool = std::move(params.tool);
  ask.input = std::move(params.input);
  ask.options = std::move(params.options);
  return ask;
}

std::optional<FiledRequest> handle_permission_ask(ServerState& state, const PreparedAsk& ask) {
  // Only the id is kept from this lookup. The session is searched again inside the commit, as it
  // may be gone by then.
  auto session_id = session_of_agent(state, ask.caller);
  if (!session_id) return std::nullopt;
  // Watches lock first, then the state lock: the wait is counted before the request
  // can be seen by the expiry step.
  auto watching = state.features().permission_watches.lock();
  const time::Timestamp now = server_now();
  return commit_state_events(state, [&](Store& store, ChangeList& changes) -> std::optional<FiledRequest> {
    model::Session* session = session_by_id(store, *session_id);
    if (session == nullptr) return std::nullopt;
    // Asking again with the same key files nothing new: the caller gets the stored request and one
    // more counted wait. That request may be decided already, in which case the copy carries the
    // decision. Only this session is searched, and an ask without a key is always filed anew.
    if (ask.key) {
      for (const auto& earlier : session->permissions) {
        if (earlier.key == ask.key) {
          // The watches lock is already held here, hence the locked variant.
          return FiledRequest{earlier, state.features().permission_watches.watch_locked(earlier.id, now)};
        }
      }
    }
    const model::Collaborator* caller = find_agent_collaborator(*session, ask.caller);
    if (caller == nullptr) return std::nullopt;
    std::string name = asking_name(*session, *caller, ask.agent_id);
    // The name is passed as a copy because it is needed again below.
    model::PermissionRequest request = file_request(store, *session, ask, name, now);
    // The request has to be in the list before the next call, which scans that list for the
    // agent's oldest open request. If p1 is still open when p2 is filed, the collaborator keeps
    // showing p1.
    session->permissions.push_back(request);
    pending_permission_of_agent(*session, name);
    session->updated_at = now;
    refresh_session_agents(*session, store.comments, now, changes);
    queue_session_event(changes, *session);
    // The event and the watch both use the request, so they come before it is moved into the
    // result.
    changes.push(session->id, std::nullopt, model::PermissionRequested{request});
    WatchRegistration watch = state.features().permission_watches.watch_locked(request.id, now);
    return FiledRequest{std::move(request), std::move(watch)};
  });
}

std::vector<model::PermissionRequest> handle_permission_list(ServerState& state, std::string_view session_id) {
  auto store = state.lock_store();
  std::vector<model::PermissionRequest> open;
  if (model::Session* session = session_by_id(*store, session_id)) {
    for (const auto& request : session->permissions) {
      if (!request.decision) open.push_back(request);
    }
  }
  return open;
}

model::PermissionRequest handle_permission_decide(ServerState& state, std::string_view id, std::string_view option,
                                                  const std::optional<std::string>& message) {
  // Works on a copy taken under the lock. These checks give the human a precise error; the final
  // word is the repeated check in decide_permission_request, so the later of two simultaneous
  // answers fails as decided already.
  auto request = permission_request_by_id(state, id);
  if (!request) throw Error(unknown_request(id));
  if (request->decision) throw Error(decided_already(id));
  // The caller sends only an option id. Behavior and label come from the stored option, so an
  // answer cannot claim a behavior that was not offered.
  auto chosen = std::find_if(request->options.begin(), request->options.end(),
                             [&](const model::PermissionOption& offered) { return offered.id == option; });
  if (chosen == request->options.end()) {
    std::vector<std::string> ids;
    for (const auto& offered : request->options) ids.push_back(offered.id);
    throw Error(fmt::format("`{}` is no answer to `{}`; it offers {}", option, id, fmt::join(ids, ", ")));
  }
  model::PermissionDecision decision;
  decision.option = chosen->id;
  decision.behavior = chosen->behavior;
  decision.label = chosen->label;
  // A message is kept only with a denial and is dropped silently with any other behavior. Blank
  // text leaves the decision without a message.
  if (message && chosen->behavior == model::Behavior::deny) {
    std::string_view words = text::trim(*message);
    if (!words.empty()) decision.message = std::string(words);
  }
  decision.by = model::DecidedBy::human;
  decision.at = server_now();
  return decide_permission_request(state, id, std::move(decision));
}

std::optional<model::PermissionRequest> handle_permission_withdraw(ServerState& state, std::string_view key) {
  std::optional<std::string> id;
  {
    // The lock ends with this block, because deciding takes it again.
    auto store = state.lock_store();
    for (const auto& session : store->sessions) {
      for (const auto& request : session.permissions) {
        // The test on `id` keeps the first match. Decided requests are passed over, and a request
        // without a key never equals the given one.
        if (!id && !request.decision && request.key == key) id = request.id;
      }
    }
  }
  if (!id) return std::nullopt;
  model::PermissionDecision decision{std::nullopt, model::Behavior::deny, std::nullopt,
                                     std::nullopt, model::DecidedBy::terminal, server_now()};
  try {
    return decide_permission_request(state, *id, std::move(decision));
  } catch (const Error&) {
    return std::nullopt;
  }
}

std::vector<model::PermissionRequest> settle_agent_permission_requests(ServerState& state,
                                                                       const model::AgentIdentity& caller,
                                                                       const std::optional<std::string>& tool,
                                                                       const std::optional<std::string>& fingerprint) {
  // Ids are gathered under the lock and decided after its release. Ids are kept rather than
  // pointers, because the store may change in between.
  std::vector<std::string> chosen;
  {
    auto store = state.lock_store();
    for (const auto& session : store->sessions) {
      if (session.closed) continue;
      const model::Collaborator* own = find_agent_collaborator(session, caller);
      // Sessions are tried in store order, and only the first open one that has the caller as a
      // collaborator is searched; the break at the end of the loop body stops there.
      if (own == nullptr) continue;
      // Both values are needed to match a single tool use. If either is missing, the branch for an
      // agent that stopped is taken.
      if (tool && fingerprint) {
        const std::vector<std::string> askers = agent_and_helpers(session, own->name);
        for (const auto& request : session.permissions) {
          if (!settled_by_going_on(request) || request.tool != *tool) continue;
          if (std::find(askers.begin(), askers.end(), request.collaborator) == askers.end()) continue;
          // Computed last, so the fingerprint is made only for requests whose tool and asker
          // already match.
          if (integrations::json_fingerprint(request.input) != *fingerprint) continue;
          chosen.push_back(request.id);
          // One tool use answers one request. If p1 and p2 ask for the same tool with the same
          // input, the first use settles p1 and p2 stays open for the next.
          break;
        }
      } else {
        for (const auto& request : session.permissions) {
          // Goes by the caller's own name only, so requests filed under its subagents stay open
          // when it stops.
          if (settled_by_going_on(request) && request.collaborator == own->name) chosen.push_back(request.id);
        }
      }
      break;
    }
  }
  std::vector<model::PermissionRequest> settled;
  // Each request is decided in its own commit, so one that was decided meanwhile does not keep the
  // others from being settled.
  for (const auto& id : chosen) {
    model::PermissionDecision decision{std::nullopt, model::Behavior::allow, std::nullopt,
                                       std::nullopt, model::DecidedBy::terminal, server_now()};
    try {
      settled.push_back(decide_permission_request(state, id, std::move(decision)));
    } catch (const Error&) {
      // Decided in between: the first decision stays.
    }
  }
  return settled;
}

model::PermissionRequest decide_permission_request(ServerState& state, std::string_view id,
                                                   model::PermissionDecision decision) {
  return commit_state_events(state, [&](Store& store, ChangeList& changes) {
    auto [session, request] = find_request(store, id);
    // Both checks come before the first change, so a refused decision leaves the store as it was.
    if (request == nullptr) throw Error(unknown_request(id));
    if (request->decision) throw Error(decided_already(id));
    // Read before the decision is moved into the request. The session and the notice thus carry
    // the same time as the decision.
    const time::Timestamp now = decision.at;
    request->decision = std::move(decision);
    // The notice, the event and the result all use this copy, taken once the decision is in place.
    model::PermissionRequest decided = *request;
    // The request now counts as decided, so the collaborator moves on to its next open one: with
    // p1 and p2 open, deciding p1 leaves p2 there, and deciding p2 as well leaves none.
    pending_permission_of_agent(*session, decided.collaborator);
    session->updated_at = now;
    // Added before the refresh, which is given store.comments too. A request that was filed
    // without a thread gets no notice.
    if (decided.thread) add_permission_notice(store, changes, *decided.thread, decided, now);
    refresh_session_agents(*session, store.comments, now, changes);
    queue_session_event(changes, *session);
    changes.push(session->id, std::nullopt, model::PermissionDecided{decided});
    return decided;
  });
}

std::optional<model::PermissionRequest> permission_request_by_id(ServerState& state, std::string_view id) {
  auto store = state.lock_store();
  auto [session, request] = find_request(*store, id);
  if (request == nullptr) return std::nullopt;
  return *request;
}

void pending_permission_of_agent(model::Session& session, std::string_view name) {
  std::optional<model::PermissionRequest> oldest;
  // Requests are appended as they are filed, so the first open one is the oldest.
  for (const auto& request : session.permissions) {
    if (!request.decision && request.collaborator == name) {
      oldest = request;
      break;
    }
  }
  for (auto& collaborator : session.collaborators) {
    if (!collaborator.left_at && collaborator.name == name) {
      // Assigned even when nothing is open, which clears the copy of a request that has just been
      // decided.
      collaborator.request = std::move(oldest);
      return;
    }
  }
}

void add_permission_notice(Store& store, ChangeList& changes, std::string_view thread_id,
                           const model::PermissionRequest& request, time::Timestamp now) {
  model::Notice notice;
  notice.kind = model::NoticeKind::permission;
  notice.agent = request.collaborator;
  model::PermissionRequest shown = request;
  // Only the notice's copy loses its input; the request in the session keeps it.
  shown.input = nullptr;
  notice.permission = std::move(shown);
  notice.at = now;
  add_comment_notice(store, changes, thread_id, std::move(notice));
}

// Walks from the agent up through its parents and takes the first thread found. If scout works for
// helper and helper for main, and only main has thread t1, the answer is t1. Without such a
// thread, the names collected on the way are looked up in the session's comments.
std::optional<std::string> thread_of_agent(const model::Session& session, const std::vector<model::Comment>& comments,
                                           std::string_view name) {
  std::vector<std::string> lineage;
  for (const model::Collaborator* at = active_named(session, name); at != nullptr;) {
    if (at->thread) return at->thread;
    lineage.push_back(at->name);
    // Stops at an agent without a parent, or at a parent already visited, which would otherwise
    // loop forever. A parent that left also ends the walk, as active_named then gives null.
    if (!at->parent || std::find(lineage.begin(), lineage.end(), *at->parent) != lineage.end()) break;
    at = active_named(session, *at->parent);
  }
  // No active collaborator has this name, so the name alone is searched for.
  if (lineage.empty()) lineage.emplace_back(name);
  // Runs from the last stored thread backwards, and the thread's position counts before kinship: a
  // later thread where only the parent wrote wins over an earlier one where the agent itself
  // wrote.
  for (auto thread = comments.rbegin(); thread != comments.rend(); ++thread) {
    if (thread->session_id != session.id) continue;
    for (const auto& agent : lineage) {
      if (wrote_in(*thread, agent)) return thread->id;
    }
  }
  return std::nullopt;
}

}  // namespace zenip::server::permissions
