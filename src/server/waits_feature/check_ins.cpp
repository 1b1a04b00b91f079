/*
 * Runs the check-in pass: `check_in_on_quiet_threads` gathers the open documents' statuses,
 * `due_checks` picks out what is due, `record_checks` writes that into the threads, and
 * `LastStatuses::changed` finds the documents to announce. Recording and announcing are two
 * separate commits, both made after the gathering has let go of the state lock. What passes
 * between these steps is therefore copies and shared snapshots, and threads are looked up again by
 * id before they are written. The state keeps two things from pass to pass: the status cache and
 * the snapshots in `LastStatuses`.
 */
#include "server/waits_feature/check_ins.hpp"

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <unordered_set>

#include "core/env.hpp"
#include "model/events/event_comment.hpp"
#include "model/events/event_session.hpp"
#include "server/threads/thread_store.hpp"
#include "server/features.hpp"
#include "server/state/clock.hpp"
#include "server/state/commit.hpp"
#include "server/state/server_state.hpp"
#include "server/statuses/conversation_status.hpp"
#include "server/statuses/status_cache.hpp"
#include "server/statuses/wait_flag.hpp"
#include "waits/wait_span.hpp"

namespace zenip::server {
namespace {

// Ids instead of pointers, since the state lock is released between finding a check and recording
// it.
struct DueCheck {
  std::string session;
  std::string thread;
  model::Due due;
};

// The checks in the order the pass met them: documents with a session, in store
// order, and their threads by id.
std::vector<DueCheck> due_checks(const std::vector<LastStatuses::Candidate>& documents) {
  std::vector<DueCheck> checks;
  for (const auto& document : documents) {
    // An `asked` event is sent to a session, so a document without one has nobody to ask.
    if (!document.session) continue;
    for (const auto& [thread, status] : *document.statuses) {
      if (status.due) checks.push_back({*document.session, thread, *status.due});
    }
  }
  return checks;
}

// One event in the making, keyed by session and addressee. Three due threads in one session, two
// for agent A and one for agent B, make two groups.
struct AskGroup {
  std::string session;
  model::AskedEvent event;
};

void record_checks(ServerState& state, const std::vector<DueCheck>& checks, time::Timestamp now) {
  commit_state_events(state, [&](Store& store, ChangeList& changes) {
    std::vector<AskGroup> groups;
    for (const auto& check : checks) {
      // The thread may have gone since its status was worked out; its check is then dropped
      // without an event line.
      model::Comment* thread = thread_in_store(store, check.thread);
      if (thread == nullptr) continue;
      const time::Timestamp latest = thread_latest_time(*thread);
      // Drops the entries made at or before the thread's latest time, as they belong to an earlier
      // silence. With a latest time of 10:05, entries of 10:00 and 10:05 go and one of 10:07
      // stays.
      std::erase_if(thread->asked, [&](const model::Asked& asked) { return !(latest < asked.at); });
      thread->asked.push_back(model::Asked{check.due.ask, now, check.due.to});
      changes.push(thread->session_id, thread->document_id, model::CommentUpdated{*thread});
      auto group = std::find_if(groups.begin(), groups.end(), [&](const AskGroup& g) {
        return g.session == check.session && g.event.to == check.due.to;
      });
      if (group == groups.end()) {
        // `push_back` may move the vector's elements, so the iterator is taken afresh from the
        // end.
        groups.push_back({check.session, model::AskedEvent{check.due.to, {}, {}}});
        group = std::prev(groups.end());
      }
      // `threads` and `lines` grow together: the prompt at an index belongs to the thread at the
      // same index.
      group->event.threads.push_back(check.thread);
      group->event.lines.push_back(check.due.prompt);
    }
    // No document is named because one group can gather threads of several documents.
    for (auto& group : groups) changes.push(group.session, std::nullopt, std::move(group.event));
  });
}

void announce_changes(ServerState& state, const std::vector<LastStatuses::Changed>& changed) {
  // Without this return a quiet tick would still make an empty commit.
  if (changed.empty()) return;
  commit_state_events(state, [&](Store&, ChangeList& changes) {
    changes.skip_save = true;
    for (const auto& document : changed) changes.push(document.session, document.document, model::StatusesChanged{});
  });
}

}  // namespace

std::vector<LastStatuses::Changed> LastStatuses::changed(std::vector<Candidate> candidates) {
  std::vector<Changed> out;
  std::lock_guard lock(mutex_);
  std::map<std::string, Shared<Snapshot>> kept;
  for (auto& candidate : candidates) {
    // Looked up in the previous pass's map, never in `kept`, so the order of candidates does not
    // affect the answer. Of two candidates sharing an id, the later one's snapshot is kept.
    auto before = snapshots_.find(candidate.document);
    // Shared values compare by identity first: an unchanged document costs nothing.
    if (before == snapshots_.end() ? candidate.remade : !(before->second == candidate.statuses)) {
      out.push_back({candidate.document, candidate.session});
    }
    kept[candidate.document] = std::move(candidate.statuses);
  }
  // Replacing the whole map is what forgets closed documents; one that is opened again counts as
  // met for the first time.
  snapshots_ = std::move(kept);
  return out;
}

void LastStatuses::clear() {
  std::lock_guard lock(mutex_);
  snapshots_.clear();
}

bool LastStatuses::empty() {
  std::lock_guard lock(mutex_);
  return snapshots_.empty();
}

LastStatuses& last_statuses_of(ServerState& state) { return state.features().last_statuses; }

void check_in_on_quiet_threads(ServerState& state) {
  // One time serves the whole pass, so every status and every recorded check agree on what "now"
  // is.
  const time::Timestamp now = server_now();
  LastStatuses& last = last_statuses_of(state);
  if (!wait_conditions_on()) {
    // With the flag off the snapshots would go stale; once it is on again, each document counts as
    // newly met.
    last.clear();
    return;
  }
  const StatusSettings settings = read_status_settings();
  std::vector<LastStatuses::Candidate> documents = open_document_statuses(state, settings, now);
  // Just after the server's start no check is recorded, though changed statuses are still
  // announced below.
  if (waits::waited(state.started_at, now, 1, settings.minute_ms)) {
    const auto checks = due_checks(documents);
    if (!checks.empty()) record_checks(state, checks, now);
  }
  // These snapshots were made before `record_checks` wrote to the threads, so status changes
  // caused by the recording can only show in a later pass.
  announce_changes(state, last.changed(std::move(documents)));
}

std::vector<LastStatuses::Candidate> open_document_statuses(ServerState& state, const StatusSettings& settings,
                                                            time::Timestamp now, const StatusesPass& pass) {
  std::vector<LastStatuses::Candidate> documents;
  static const std::vector<const model::Comment*> none;
  // The documents done in earlier holds, by id; those of this hold are added after it,
  // so that documents sharing an id are each met as one hold over all would meet them.
  std::unordered_set<std::string> done;
  // The pointers lead into the store and hold only while its version stays the same.
  std::map<std::string, std::vector<const model::Comment*>> threads;
  std::optional<std::uint64_t> threads_at;  // the store's version the threads were found at
  for (bool first_hold = true;; first_hold = false) {
    if (!first_hold && pass.between) pass.between();
    // Taken anew in each round and released at the round's end, so `between` runs unlocked.
    auto store = state.lock_store();
    // No commit since: the threads found in the hold before still stand where they were.
    if (threads_at != state.store_changes.version()) {
      threads = threads_by_document(*store);
      threads_at = state.store_changes.version();
    }
    const auto until = clock::steady_now() + pass.hold;
    std::vector<std::string> met;
    bool rest = false;
    for (const auto& document : store->documents) {
      if (document.closed || done.contains(document.id)) continue;
      // The deadline counts only after one document is done, so each hold makes progress even when
      // `hold` is zero or a single document takes longer than it.
      if (!met.empty() && clock::steady_now() >= until) {
        rest = true;
        break;
      }
      auto found = threads.find(document.id);
      const auto& own = found == threads.end() ? none : found->second;
      auto& cache = state.features().status_cache;
      auto statuses = cache.document_statuses(*store, state.store_changes, document, own, settings, now);
      documents.push_back({document.id, document.session_id, std::move(statuses), cache.remade(document.id)});
      met.push_back(document.id);
    }
    // The loop ends only when a hold has walked the whole list without running out of time.
    if (!rest) break;
    done.insert(met.begin(), met.end());
  }
  return documents;
}

}  // namespace zenip::server
