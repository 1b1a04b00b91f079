/*
 * Records when work was handed back, counts the conversations still open and pushes an event with
 * the note and that count. All of it happens in one commit, so the time, the count and the event
 * describe the same state.
 */
#include "server/review_feature/review_hand_back.hpp"

#include "model/events/event.hpp"
#include "server/sessions/sessions.hpp"
#include "server/state/clock.hpp"
#include "server/state/commit.hpp"
#include "server/state/lookups.hpp"
#include "server/state/server_state.hpp"

namespace zenip::server {

std::uint64_t handle_review_submit(ServerState& state, const std::optional<std::string>& session,
                                   const std::optional<std::string>& note) {
  std::optional<std::string> id;
  if (session) id = resolve_session_id(state, *session);
  return commit_state_events(state, [&](Store& store, ChangeList& changes) {
    const auto now = server_now();
    if (id) {
      for (auto& stored : store.sessions) {
        if (stored.id == *id) stored.handed_back_at = now;
      }
    } else {
      store.handed_back_at = now;
    }
    std::uint64_t open = 0;
    for (const auto& thread : store.comments) {
      if (thread.status != model::CommentStatus::open || thread_is_archive_only(thread)) continue;
      // With open threads in `s1`, `s1`, `s2` and one in no session, `s1` counts 2, and a call
      // without a session counts 4.
      if (id && thread.session_id != id) continue;
      ++open;
    }
    changes.push(id, std::nullopt, model::ReviewSubmitted{note, open});
    return open;
  });
}

}  // namespace zenip::server
