#pragma once
// The server side of waiting: the replies that still wait, the notifier's tick that
// checks their conditions, and the recording of what came true (the condition marked
// met, the thread updated, the waiting agent told with `condition_met` unless it
// learns of it by another event). Only the last reply of an open thread can wait, and
// its first condition to come true ends the wait.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "core/time.hpp"
#include "github/pull_state.hpp"
#include "model/shared/condition.hpp"
#include "server/waits_feature/conditions.hpp"

namespace zenip::server {

class ServerState;
struct Store;

struct PendingCondition {
  std::size_t index = 0;  // in the reply's `until`
  model::Condition condition;
};

// One waiting reply, with copies of what its conditions are checked against.
struct PendingWait {
  WaitContext context;
  std::string reply;
  time::Timestamp since;  // the reply's `created_at`
  std::vector<PendingCondition> conditions;
};

// The waiting replies of the store's threads, in store order: with `pulls_only` their
// pull request conditions, else all the others. Under the state lock.
std::vector<PendingWait> pending_waits_of_comments(const Store& store, bool pulls_only);
// The same, taking the state lock itself.
std::vector<PendingWait> pending_wait_conditions(ServerState& state, bool pulls_only);

struct MetCondition {
  std::string thread;
  std::string reply;
  std::string text;
  std::optional<std::string> by;
  std::size_t index = 0;
  time::Timestamp at;
};

// Marks them met (skipping those gone or met meanwhile) and commits the events.
void record_met_conditions(ServerState& state, const std::vector<MetCondition>& met);

// One notifier tick: nothing while the flag is off; else the first condition to hold
// of each waiting reply (pull requests excepted) is recorded.
void check_wait_conditions_tick(ServerState& state);

// The same for pull request conditions, asked of GitHub (gh) one by one; the notifier
// runs it on its first tick and every 30th. A failed fetch leaves the condition unmet.
void check_pull_conditions_tick(ServerState& state);

// "#12 was merged", "#12 was approved", "the checks of #12 passed", "2 of the checks of
// #12 failed"; none while it has not come true (checks still running, or none at all).
std::optional<std::string> pull_condition_text(const model::AwaitedPull& pull, const github::PullStanding& state);

}  // namespace zenip::server
