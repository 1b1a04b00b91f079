#include "server/pushes/push_state.hpp"

#include <algorithm>
#include <fmt/format.h>

#include "core/error.hpp"
#include "core/log.hpp"
#include "server/threads/thread_store.hpp"
#include "server/sessions/collaborators.hpp"
#include "server/state/clock.hpp"
#include "server/state/commit.hpp"
#include "server/state/events.hpp"
#include "server/state/server_state.hpp"

namespace zenip::server::pushes {
namespace {

constexpr std::uint32_t failures_that_retire = 3;

// The channel of the active agent of that name, inside a held store.
model::Notifier* active_channel(model::Session* session, std::string_view name) {
  if (session == nullptr) return nullptr;
  model::Collaborator* agent = active_collaborator(*session, name);
  return agent && agent->channel ? &*agent->channel : nullptr;
}

void retire_into(Store& store, ChangeList& changes, model::Session& session, std::string_view name,
                 time::Timestamp now) {
  RetiredAgents retired = retire_collaborator(session, name, now);
  session.updated_at = now;
  add_comment_notices(store, changes, retired, now);
}

}  // namespace

std::optional<model::Notifier> agent_snapshot(ServerState& state, std::string_view session_id, std::string_view name) {
  auto store = state.lock_store();
  const model::Notifier* channel = active_channel(session_in_store(*store, session_id), name);
  if (channel == nullptr) return std::nullopt;
  return *channel;
}

void record_push_outcome(ServerState& state, std::string_view session_id, std::string_view name,
                         const std::optional<std::string>& thread, const std::optional<std::string>& error) {
  const time::Timestamp now = server_now();
  commit_state_events(state, [&](Store& store, ChangeList& changes) {
    model::Session* session = session_in_store(store, session_id);
    model::Notifier* channel = active_channel(session, name);
    if (channel == nullptr) return;
    if (!error) {
      channel->delivered += 1;
      channel->delivered_at = now;
      if (thread) channel->last_thread = *thread;
      channel->failures = 0;
      channel->last_error.reset();
    } else {
      channel->failures += 1;
      channel->last_error = *error;
      if (channel->failures >= failures_that_retire) retire_into(store, changes, *session, name, now);
    }
    refresh_session_lead(*session);
    queue_session_event(changes, *session);
  });
}

void note_push_waits(ServerState& state, std::string_view session_id, std::string_view name,
                     const std::string& reason) {
  commit_state_events(state, [&](Store& store, ChangeList& changes) {
    model::Session* session = session_in_store(store, session_id);
    model::Notifier* channel = active_channel(session, name);
    if (channel == nullptr || channel->last_error == reason) return;
    channel->last_error = reason;
    queue_session_event(changes, *session);
  });
}

void mark_agent_briefed(ServerState& state, std::string_view session_id, std::string_view name,
                        const std::optional<std::string>& skill) {
  commit_state_events(state, [&](Store& store, ChangeList& changes) {
    model::Session* session = session_in_store(store, session_id);
    model::Notifier* channel = active_channel(session, name);
    if (channel == nullptr) return;
    channel->briefed = true;
    if (skill) channel->skill = *skill;
    refresh_session_lead(*session);
    queue_session_event(changes, *session);
  });
}

bool note_keys_sent_to_agent(ServerState& state, std::string_view session_id, std::string_view name, bool on) {
  return commit_state_events(state, [&](Store& store, ChangeList& changes) {
    model::Session* session = session_in_store(store, session_id);
    model::Collaborator* agent = session ? active_collaborator(*session, name) : nullptr;
    const bool was_set = agent && agent->control.stopped;
    // Only a mark set or cleared is saved.
    changes.skip_save = agent == nullptr || (!on && !was_set);
    if (agent == nullptr) return false;
    if (on) {
      agent->control.stopped = server_now();
    } else {
      agent->control.stopped.reset();
    }
    return was_set;
  });
}

void add_redirect_notice(ServerState& state, std::string_view thread_id, std::string_view meant_for,
                         std::string_view to, std::string_view message) {
  model::Notice notice;
  notice.kind = model::NoticeKind::redirected;
  notice.agent = std::string(meant_for);
  notice.to = std::string(to);
  notice.message = std::string(message);
  notice.at = server_now();
  commit_state_events(state, [&](Store& store, ChangeList& changes) {
    add_comment_notice(store, changes, thread_id, notice);
  });
}

Delivered handle_comment_deliver(ServerState& state, std::string_view thread_id) {
  std::vector<std::string> ids;
  model::Comment thread = commit_state_events(state, [&](Store& store, ChangeList& changes) {
    model::Comment& stored = stored_thread(store, thread_id);
    ids = released_reply_ids(stored);
    if (ids.empty()) throw Error(fmt::format("thread `{}` holds no message back", thread_id));
    const time::Timestamp now = server_now();
    for (auto& notice : stored.notices) {
      const bool named = notice.message && std::find(ids.begin(), ids.end(), *notice.message) != ids.end();
      if (notice.kind == model::NoticeKind::withheld && !notice.released && named) notice.released = now;
    }
    stored.updated_at = now;
    changes.push(stored.session_id, stored.document_id, model::CommentUpdated{stored});
    return stored;
  });
  Delivered delivered{thread, delivery_events(state, thread, ids)};
  return delivered;
}

}  // namespace zenip::server::pushes
