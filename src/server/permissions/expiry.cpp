/*
 * Closes permission requests that nobody answered and later drops the decided ones. A pass copies
 * the open ids and deadlines under the store lock, releases it, and decides them one by one,
 * because deciding takes that lock itself. One clock reading serves the whole pass, both for the
 * comparisons and as the time of the decisions. Removal of old decisions comes last.
 */
#include "server/permissions/expiry.hpp"

#include "core/error.hpp"
#include "server/features.hpp"
#include "server/permissions/requests.hpp"
#include "server/permissions/watches.hpp"
#include "server/state/clock.hpp"
#include "server/state/commit.hpp"
#include "server/state/server_state.hpp"

namespace zenip::server::permissions {

namespace {

// Compared with a strict "greater than", so 600 whole seconds is the first age that is removed.
constexpr std::int64_t kept_after_decision_secs = 599;
// Wide enough for any two instants and any delay in nanoseconds.
__extension__ typedef __int128 wide_nanos;

// Nanoseconds from `earlier` to `later`, saturated instead of overflowing.
wide_nanos nanos_between(time::Timestamp earlier, time::Timestamp later) {
  // The cast widens before the subtraction, so the seconds cannot overflow. From 5 s 200 ns to 7 s
  // 100 ns gives 2,000,000,000 - 100 = 1,999,999,900.
  return (static_cast<wide_nanos>(later.seconds) - earlier.seconds) * 1'000'000'000 +
         (static_cast<wide_nanos>(later.nanos) - earlier.nanos);
}

// An age of 599.9 s is cut to 599 and kept, 600.0 s is removed. A decision later than `now` gives
// a negative or zero age and is kept.
bool decided_long_ago(const model::PermissionRequest& request, time::Timestamp now) {
  if (!request.decision) return false;
  // Whole seconds, the fraction dropped.
  const wide_nanos whole = nanos_between(request.decision->at, now) / 1'000'000'000;
  return whole > kept_after_decision_secs;
}

bool unwatched(ServerState& state, const std::string& id, time::Timestamp now, std::chrono::milliseconds delay) {
  auto watch = state.features().permission_watches.find(id);
  if (watch && watch->watchers > 0) return false;
  // Without a watch entry the delay runs from started_at, so a request already in the store when
  // the server starts is not withdrawn at once.
  const time::Timestamp since = watch ? watch->since : state.started_at;
  return nanos_between(since, now) >= static_cast<wide_nanos>(delay.count()) * 1'000'000;
}

void decide_quietly(ServerState& state, const std::string& id, model::PermissionDecision decision) {
  try {
    decide_permission_request(state, id, std::move(decision));
  } catch (const Error&) {
    // Decided in the meantime: that decision stays.
  }
}

// Looks first and commits only when something is old enough, so a pass with nothing to remove
// makes no commit.
void remove_old_decisions(ServerState& state, time::Timestamp now) {
  bool any = false;
  {
    auto store = state.lock_store();
    for (const auto& session : store->sessions) {
      for (const auto& request : session.permissions) any = any || decided_long_ago(request, now);
    }
  }
  if (!any) return;
  commit_state_events(state, [&](Store& store, ChangeList&) {
    for (auto& session : store.sessions) prune_decided_permission_requests(session.permissions, now);
  });
  // Runs after the commit, since the lookup for each id takes the state lock itself. Entries whose
  // request is still stored are kept.
  state.features().permission_watches.prune(
      [&](const std::string& id) { return permission_request_by_id(state, id).has_value(); });
}

}  // namespace

std::vector<std::pair<std::string, time::Timestamp>> pending_permission_deadlines(
    const std::vector<model::Session>& sessions) {
  std::vector<std::pair<std::string, time::Timestamp>> pending;
  for (const auto& session : sessions) {
    for (const auto& request : session.permissions) {
      if (!request.decision) pending.emplace_back(request.id, request.expires_at);
    }
  }
  return pending;
}

bool prune_decided_permission_requests(std::vector<model::PermissionRequest>& requests, time::Timestamp now) {
  return std::erase_if(requests, [&](const auto& request) { return decided_long_ago(request, now); }) > 0;
}

void expire_permission_requests(ServerState& state) {
  const time::Timestamp now = server_now();
  const auto delay = permission_unwatched_delay();
  std::vector<std::pair<std::string, time::Timestamp>> pending;
  {
    auto store = state.lock_store();
    pending = pending_permission_deadlines(store->sessions);
  }
  for (const auto& [id, expires_at] : pending) {
    // The deadline is tested first, so a request that is both overdue and unwatched ends as
    // expired, with the message.
    if (now >= expires_at) {
      decide_quietly(state, id,
                     {std::nullopt, model::Behavior::deny, std::nullopt,
                      std::string(model::permission_expired_message), model::DecidedBy::expired, now});
    } else if (unwatched(state, id, now, delay)) {
      decide_quietly(state, id,
                     {std::nullopt, model::Behavior::deny, std::nullopt, std::nullopt, model::DecidedBy::withdrawn, now});
    }
  }
  // Requests decided in this pass have age zero and stay.
  remove_old_decisions(state, now);
}

}  // namespace zenip::server::permissions
