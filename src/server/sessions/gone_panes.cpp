/*
 * Turns a vanished pane into retirements, in two steps. The names of the active agents in that
 * pane are gathered under the state lock, then each is retired in a commit of its own, which looks
 * the session up again because it may have changed in between.
 */
#include "server/sessions/gone_panes.hpp"

#include <string>
#include <vector>

#include "core/log.hpp"
#include "server/threads/thread_store.hpp"
#include "server/sessions/collaborators.hpp"
#include "server/state/clock.hpp"
#include "server/state/commit.hpp"
#include "server/state/events.hpp"
#include "server/state/server_state.hpp"

namespace zenip::server {

namespace {

// The pushes' log target, where this line has always been: a pane found gone is most
// often learnt by a push.
constexpr std::string_view gone_pane_log_target = "zenip::pushes";

}  // namespace

void remove_agent_of_gone_pane(ServerState& state, std::string_view session_id, std::string_view pane) {
  std::vector<std::string> names;
  {
    auto store = state.lock_store();
    const model::Session* session = session_in_store(*store, session_id);
    if (session == nullptr) return;
    for (const auto& c : session->collaborators) {
      if (!c.left_at && collaborator_pane_key(c) == pane) names.push_back(c.name);
    }
  }
  for (const auto& name : names) {
    log::info(gone_pane_log_target, "{} left session {}, its pane {} is gone", name, session_id, pane);
    commit_state_events(state, [&](Store& store, ChangeList& changes) {
      model::Session* session = session_in_store(store, session_id);
      // An earlier round may already have retired this one as a subagent of another agent in the
      // same pane; the check keeps it from being marked and announced twice.
      if (session == nullptr || !active_collaborator(*session, name)) return;
      const time::Timestamp now = server_now();
      RetiredAgents retired = retire_collaborator(*session, name, now);
      // Set before the event is queued, so that the session handed over carries the new time.
      session->updated_at = now;
      add_comment_notices(store, changes, retired, now);
      queue_session_event(changes, *session);
    });
  }
}

}  // namespace zenip::server
