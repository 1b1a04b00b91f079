/*
 * Replaces or clears an agent's activity reports in one or more sessions. session_activity first
 * resolves the target sessions, then checks that document and note come together, then changes the
 * sessions one after the other. Each change resolves the acting agent and builds the report before
 * its own commit step, which swaps the reports, refreshes the agents and queues the event. Only
 * ids pass between these steps, so the session is looked up again in each.
 */
#include "server/sessions/agent_states.hpp"
#include "server/sessions/activity.hpp"

#include <fmt/format.h>

#include "core/error.hpp"
#include "server/sessions/acting_agent.hpp"
#include "server/state/clock.hpp"
#include "server/state/commit.hpp"
#include "server/state/events.hpp"
#include "server/state/lookups.hpp"
#include "server/sessions/sessions.hpp"
#include "server/threads/thread_store.hpp"

namespace zenip::server {
namespace {

Error unknown_document(std::string_view text) { return Error(fmt::format("unknown document `{}`", text)); }

// The document by id or path, a copy; fails "unknown document `<text>`".
model::Document activity_document(ServerState& state, const std::string& text) {
  auto found = find_document_copy(state, text);
  if (!found) throw unknown_document(text);
  return *found;
}

// Both parts must match: an agent and its subagent can share a terminal key, and the collaborator
// name keeps their reports apart. Two empty optionals compare equal, so a caller without an acting
// name matches reports stored without one.
bool belongs_to(const model::Activity& activity, const std::optional<std::string>& key,
                const std::optional<std::string>& acting) {
  return model::agent_terminal_key(activity.agent) == key && activity.collaborator == acting;
}

// One session's change: the caller's reports go (its thread-bound ones stay for a
// report), the new one is appended.
SessionResult change_activities(ServerState& state, const std::string& session_id, const model::ActivityParams& params,
                                bool report) {
  const std::string id = resolve_session_id(state, session_id);
  // Runs a commit step of its own, which has ended before the one below begins.
  const auto acting = resolve_acting_agent(state, id, params.agent, params.as);
  const auto key = model::agent_terminal_key(params.agent);
  std::optional<model::Activity> added;
  if (report) {
    // `report` is true only when a document is given, and session_activity has by then refused a
    // document without a note, so both dereferences hold.
    model::Document document = activity_document(state, *params.document);
    model::Activity activity;
    activity.document_id = document.id;
    activity.page = params.page;
    activity.note = *params.note;
    activity.since = server_now();
    activity.agent = params.agent;
    activity.status = params.agent.status;
    activity.collaborator = acting;
    added = std::move(activity);
  }
  commit_state_events(state, [&](Store& store, ChangeList& changes) {
    model::Session* session = session_in_store(store, id);
    // The session was resolved outside this commit step and may have gone since.
    if (session == nullptr) throw Error(fmt::format("unknown session `{}`", id));
    // With one report bound to a comment and one unbound, a new report leaves the bound one and
    // adds itself, making two; a clearing leaves none.
    std::erase_if(session->activities, [&](const model::Activity& a) {
      return belongs_to(a, key, acting) && !(report && a.comment);
    });
    if (added) session->activities.push_back(*added);
    const time::Timestamp now = server_now();
    session->updated_at = now;
    // The result is not needed: the reports and `updated_at` have changed anyway, so the session
    // event is queued in either case.
    refresh_session_agents(*session, store.comments, now, changes);
    queue_session_event(changes, *session);
  });
  auto result = session_result(state, id);
  if (!result) throw Error(fmt::format("unknown session `{}`", id));
  return std::move(*result);
}

}  // namespace

std::vector<std::string> resolve_activity_target(ServerState& state, const model::ActivityParams& params) {
  if (params.target) return {resolve_session_id(state, *params.target)};
  if (params.document) {
    model::Document document = activity_document(state, *params.document);
    if (document.session_id) return {*document.session_id};
    return {resolve_session_target(state, std::nullopt)};
  }
  // Sessions are picked by terminal key alone; the narrower test on the acting name comes later,
  // in belongs_to. The `break` keeps a session with several matching reports from being listed
  // twice.
  const auto key = model::agent_terminal_key(params.agent);
  std::vector<std::string> ids;
  {
    // The block ends the hold on the store before resolve_session_target is called with the same
    // state.
    auto store = state.lock_store();
    for (const auto& session : store->sessions) {
      for (const auto& activity : session.activities) {
        if (model::agent_terminal_key(activity.agent) == key) {
          ids.push_back(session.id);
          break;
        }
      }
    }
  }
  if (!ids.empty()) return ids;
  try {
    return {resolve_session_target(state, std::nullopt)};
  } catch (const Error&) {
    // A clearing with no session to fall back on is no failure; the empty list makes
    // session_activity answer ActivityKept.
    return {};
  }
}

model::ActivityResult session_activity(ServerState& state, const model::ActivityParams& params) {
  std::vector<std::string> targets;
  try {
    targets = resolve_activity_target(state, params);
  } catch (const Error& failure) {
    // An error that already carries a body keeps its own code; a plain one is taken for a failed
    // lookup. As targets are resolved before the pair is checked, an unknown document without a
    // note answers `not_found`, not `invalid_params`.
    if (failure.body()) throw;
    throw Error::from_body({"not_found", failure.message()});
  }
  if (params.document.has_value() != params.note.has_value()) {
    throw Error::from_body({"invalid_params", "name the document and say what you work on, or neither to clear it"});
  }
  std::optional<SessionResult> last;
  for (const auto& id : targets) {
    try {
      last = change_activities(state, id, params, params.document.has_value());
    } catch (const Error& failure) {
      if (failure.body()) throw;
      throw Error::from_body({"not_found", failure.message()});
    }
  }
  // Empty only when there were no targets, since each pass of the loop either sets `last` or
  // throws.
  if (!last) return model::ActivityKept{};
  return std::move(*last);
}

}  // namespace zenip::server
