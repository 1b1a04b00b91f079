/*
 * Re-derives the facts about a session's agents in a fixed order, on the session and threads the
 * caller passes in. Joining comes first because it sets the `thread` that the done-here step looks
 * at; states come before places because only an agent in state `asking` gets an `asking_in`. The
 * lead is refreshed when one of the steps reports a change. Joining and done-here queue events of
 * their own, while the session's own update is left to the caller.
 */
#include "server/sessions/agent_states.hpp"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <string>
#include <string_view>

#include "server/sessions/collaborators.hpp"
#include "server/sessions/ephemeral.hpp"
#include "server/sessions/thread_tests.hpp"
#include "server/state/events.hpp"
#include "settings/settings.hpp"

namespace zenip::server {
namespace {

using model::AgentState;

// An empty state equals neither value, so an agent of unknown state counts as inactive.
bool is_active(const std::optional<AgentState>& state) {
  return state == AgentState::working || state == AgentState::asking;
}

// Step 1: a delegate without a thread takes the first thread of the session written to
// it since it joined, which shows that it joined.
bool join_threads(model::Session& session, std::vector<model::Comment>& threads, ChangeList& changes) {
  if (threads.empty()) return false;
  bool changed = false;
  for (auto& c : session.collaborators) {
    // A delegate that has its thread is passed over, which keeps the `joined` notice to one per
    // delegate.
    if (c.left_at || c.role != model::Role::delegate || c.thread) continue;
    model::Comment* first = nullptr;
    time::Timestamp first_at;
    for (auto& thread : threads) {
      if (thread.session_id != session.id) continue;
      auto at = thread_addressed_since(thread, c.name, c.joined_at);
      // The earliest address wins, not the first thread in the list: of threads written to it at
      // 10:05 and 10:02 the second is taken. On equal times the one found first stays.
      if (at && (first == nullptr || *at < first_at)) {
        first = &thread;
        first_at = *at;
      }
    }
    if (first == nullptr) continue;
    c.thread = first->id;
    model::Notice joined;
    joined.kind = model::NoticeKind::joined;
    joined.agent = c.name;
    // The notice bears the time the delegate was written to, not the time of this pass.
    joined.at = first_at;
    first->notices.push_back(std::move(joined));
    // Queued after the notice is added, so the event carries the thread with it.
    push_outgoing_event(changes, first->session_id, first->document_id, model::CommentUpdated{*first});
    changed = true;
  }
  return changed;
}

std::optional<AgentState> derived_state(const model::Session& session, const model::Collaborator& c,
                                        const std::vector<model::Comment>& threads) {
  // The order ranks the sources: an open request outweighs everything, and a subagent without one
  // counts as working whatever terminal status its identity holds.
  if (c.request) return AgentState::asking;
  if (c.role == model::Role::subagent) return AgentState::working;
  const auto& status = c.agent.status;
  if (status == "done") {
    // `done` lasts only while a thread of this session holds something unseen from the agent;
    // after that the same terminal status gives `idle`. The result thus changes with the threads,
    // without a new status.
    const bool unseen = std::any_of(threads.begin(), threads.end(), [&](const model::Comment& t) {
      return t.session_id == session.id && thread_has_unseen_from(t, c.name);
    });
    return unseen ? AgentState::done : AgentState::idle;
  }
  if (status == "idle") return AgentState::idle;
  if (status == "working") return AgentState::working;
  if (status == "blocked") return AgentState::asking;
  // A missing or unfamiliar status gives no state rather than a guessed one.
  return std::nullopt;
}

// Step 2: states from requests, roles and terminal status; starting and ephemeral marks.
bool derive_states(model::Session& session, const std::vector<model::Comment>& threads, time::Timestamp now) {
  bool changed = false;
  for (auto& c : session.collaborators) {
    if (c.left_at) continue;
    const std::optional<AgentState> next = derived_state(session, c, threads);
    if (next != c.state) {
      // Activity is stamped on entering and on leaving an active state: working to idle sets
      // `active_at`, done to idle does not.
      if (is_active(next) || is_active(c.state)) {
        c.active_at = now;
        c.active_by = c.agent.status ? std::optional<std::string>("herdr: " + *c.agent.status) : std::nullopt;
      }
      c.state = next;
      c.state_since = now;
      changed = true;
    }
    // Stands outside the state comparison, so the mark is also cleared from an agent whose state
    // was `working` already.
    if (next == AgentState::working && c.starting) {
      c.starting.reset();
      changed = true;
    }
    // Depends on time alone, so a pass can clear the mark while the state stays the same.
    if (c.ephemeral && ephemeral_time_is_up(c.joined_at, now)) {
      c.ephemeral = false;
      changed = true;
    }
  }
  return changed;
}

// Step 3: where each asking agent without a request of its own waits.
bool place_asking_agents(model::Session& session, const std::vector<model::Comment>& threads) {
  // The places are worked out for the whole session before one is written, so asking_thread_of
  // does not see a half-updated session.
  std::vector<std::pair<std::string, std::optional<std::string>>> wanted;
  for (const auto& c : session.collaborators) {
    if (c.left_at) continue;
    std::optional<std::string> value;
    if (c.state == AgentState::asking && !c.request) {
      // A place once set is kept for as long as the agent goes on asking; the threads are searched
      // only when there is none. An agent that stops asking, or has a request of its own, gets an
      // empty value, which clears the old place.
      value = c.asking_in ? c.asking_in : asking_thread_of(session, threads, c.name);
    }
    wanted.emplace_back(c.name, std::move(value));
  }
  bool changed = false;
  for (auto& [name, value] : wanted) {
    for (auto& c : session.collaborators) {
      if (c.left_at || c.name != name) continue;
      if (c.asking_in != value) {
        c.asking_in = value;
        changed = true;
      }
      break;
    }
  }
  return changed;
}

// Steps 4 and 5: done-here stamps, and the lead told once per completion.
bool stamp_done_here(model::Session& session, const std::vector<model::Comment>& threads, time::Timestamp now,
                     ChangeList& changes) {
  std::optional<bool> wait_conditions;  // read only when a verdict gets that far
  std::vector<DoneHereVerdict> verdicts;
  verdicts.reserve(session.collaborators.size());
  for (const auto& c : session.collaborators) {
    const bool may_need_flag = !c.left_at && c.role == model::Role::delegate && c.thread;
    // The setting is read at most once per pass, and not at all when no active delegate has a
    // thread.
    if (may_need_flag && !wait_conditions) wait_conditions = settings::flag_enabled("wait_conditions");
    // Verdicts are all taken before the first stamp changes, so one agent's new stamp cannot sway
    // another's verdict. The list runs parallel to the collaborators, which the next loop indexes
    // by the same number.
    verdicts.push_back(done_here_verdict(session, c, threads, wait_conditions.value_or(false)));
  }
  std::vector<std::string> to_tell;
  for (std::size_t i = 0; i < session.collaborators.size(); ++i) {
    auto& c = session.collaborators[i];
    // Done at 10:00 sets both stamps and tells the lead. Busy at 10:05 clears only `done_here`, so
    // done again at 10:10 stamps anew without telling twice. A `not_done` clears both, and the
    // next completion is told again.
    switch (verdicts[i]) {
      case DoneHereVerdict::done:
        if (!c.done_here) c.done_here = now;
        if (!c.done_here_told) {
          c.done_here_told = now;
          to_tell.push_back(c.name);
        }
        break;
      case DoneHereVerdict::busy:
        c.done_here.reset();
        break;
      case DoneHereVerdict::not_done:
        c.done_here.reset();
        c.done_here_told.reset();
        break;
    }
  }
  for (const auto& name : to_tell) {
    const model::Collaborator* c = model::collaborator_named(session.collaborators, name);
    push_outgoing_event(changes, session.id, std::nullopt, model::AgentDoneHere{name, c->thread.value_or("")});
  }
  return !to_tell.empty();
}

}  // namespace

bool refresh_session_agents(model::Session& session, std::vector<model::Comment>& threads, time::Timestamp now,
                            ChangeList& changes) {
  bool changed = join_threads(session, threads, changes);
  // The call stands left of `||` on purpose: the other way round, an earlier change would
  // short-circuit it and skip the step.
  changed = derive_states(session, threads, now) || changed;
  changed = place_asking_agents(session, threads) || changed;
  changed = stamp_done_here(session, threads, now, changes) || changed;
  if (changed) refresh_session_lead(session);
  return changed;
}

void refresh_agents_of_session(Store& store, ChangeList& changes, const std::optional<std::string>& session_id,
                               time::Timestamp now) {
  // A missing id is passed over quietly, so callers can hand in a thread's optional session id
  // unchecked.
  if (!session_id) return;
  auto it = std::find_if(store.sessions.begin(), store.sessions.end(),
                         [&](const model::Session& s) { return s.id == *session_id; });
  if (it == store.sessions.end()) return;
  if (refresh_session_agents(*it, store.comments, now, changes)) queue_session_event(changes, *it);
}

}  // namespace zenip::server
