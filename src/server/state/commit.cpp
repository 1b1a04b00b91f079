/*
 * Turns the changes gathered in a ChangeList into numbered events, marks for the journal and a
 * save. number_and_log comes first, as it adds touched threads to the list and its result tells
 * mark_commit whether anything was logged; finish_commit then wakes the writers and sends the
 * events out. Two thread-local pointers let code deeper in the call stack find the running
 * ChangeList and let watchers learn the number of a commit made on their own thread.
 */
#include "server/state/commit.hpp"

#include <algorithm>

#include "server/state/clock.hpp"
#include "server/state/journal.hpp"
#include "server/state/saver.hpp"
#include "server/async/signal.hpp"
#include "server/async/broadcast.hpp"

namespace zenip::server {

namespace {
thread_local ChangeList* running_changes = nullptr;
thread_local OwnCommits* own_commits = nullptr;
}  // namespace

// Watchers form a chain through outer_, so they must end in reverse order of their making, on the
// thread that made them.
OwnCommits::OwnCommits() : outer_(own_commits) { own_commits = this; }
OwnCommits::~OwnCommits() { own_commits = outer_; }

// Null unless a CommittingScope is alive on the calling thread; commits on other threads don't
// show.
ChangeList* committing_changes() { return running_changes; }

// Keeps only the address, so the ChangeList must outlive the scope.
CommittingScope::CommittingScope(ChangeList& changes) : outer_(running_changes) { running_changes = &changes; }
CommittingScope::~CommittingScope() { running_changes = outer_; }

void apply_page_rename(std::vector<model::Document>& documents, std::string_view document_id,
                       std::string_view previous, std::string_view page) {
  auto it = std::find_if(documents.begin(), documents.end(), [&](const auto& d) { return d.id == document_id; });
  if (it == documents.end()) return;
  // Replaces each equal entry in place, keeping the order: renaming a to c turns a, b, a into c,
  // b, c.
  std::replace(it->favorites.begin(), it->favorites.end(), std::string(previous), std::string(page));
  if (it->reading) model::rename_page(*it->reading, previous, page);
}

void publish_http_progress(ServerState& state, std::optional<std::string> session_id, std::string document_id,
                           std::string place, std::string request, model::http::Progress progress) {
  commit_state_events(state, [&](Store&, ChangeList& changes) {
    // With this set, mark_commit counts the commit only if one of its events was logged; the event
    // is sent to listeners either way.
    changes.skip_save = true;
    changes.push(std::move(session_id), std::move(document_id),
                 model::HttpProgress{std::move(place), std::move(request), std::move(progress)});
  });
}

namespace {

// A thread an event tells of is one its commit changed: the journal writes it.
void name_told_threads(ChangeList& changes, const model::EventPayload& payload) {
  std::visit(
      [&](const auto& p) {
        using P = std::remove_cvref_t<decltype(p)>;
        // A `comment` member of another type matches this branch and does nothing. A payload that
        // tells of a thread in some other form needs its own case here, or its commit must call
        // thread_changed itself.
        if constexpr (requires { p.comment; }) {
          if constexpr (std::is_same_v<std::remove_cvref_t<decltype(p.comment)>, zenip::Held<model::Comment>>) {
            changes.thread_changed(p.comment->id);
          }
        } else if constexpr (std::is_same_v<P, model::CommentsSeen>) {
          for (const auto& seen : p.seen) changes.thread_changed(seen.comment);
        }
      },
      payload);
}

}  // namespace

Numbered number_and_log(Store& store, ChangeList& changes) {
  Numbered numbered;
  numbered.events.reserve(changes.events.size());
  for (auto& outgoing : changes.events) {
    // This and the rename below read the payload, so they must come before it is moved into the
    // event.
    name_told_threads(changes, outgoing.payload);
    if (const auto* renamed = std::get_if<model::PageRenamed>(&outgoing.payload)) {
      if (outgoing.document_id && renamed->previous) {
        apply_page_rename(store.documents, *outgoing.document_id, *renamed->previous, renamed->page);
      }
    }
    const bool transient = model::is_transient(outgoing.payload);
    // A transient event carries the current cursor without advancing it: from 41, a logged, a
    // transient and a logged event get 42, 42 and 43.
    if (!transient) ++store.cursor;
    model::Event event{store.cursor, server_now(), std::move(outgoing.session_id), std::move(outgoing.document_id),
                       std::move(outgoing.payload)};
    if (!transient) {
      push_event(store, event);
      numbered.logged = true;
    }
    numbered.events.push_back(std::move(event));
  }
  return numbered;
}

bool mark_commit(ServerState& state, ChangeList& changes, const Numbered& numbered) {
  // Must come before the loops below, which move the ids out of `changes`.
  state.store_changes.record(changes.threads, changes.all_threads);
  auto& marks = state.journal_marks;
  // Threads a change not worth a save of its own edited still go with the next entry.
  if (!marks.tracking) {
    // no journal yet: each commit is saved whole
  } else if (changes.all_threads) {
    marks.all_threads = true;
  } else if (!marks.all_threads) {
    for (auto& id : changes.threads) {
      // A thread with known reply positions is marked by those alone, not as a whole: with threads
      // a and b and position 2 for a, only b goes into marks.threads, and a gets 2 in
      // marks.replies.
      auto narrowed = std::find_if(changes.replies.begin(), changes.replies.end(),
                                   [&](const auto& touched) { return touched.first == id; });
      if (narrowed == changes.replies.end()) marks.threads.push_back(std::move(id));
    }
    for (auto& [id, positions] : changes.replies) {
      auto& held = marks.replies[std::move(id)];
      // Appended, so positions from several commits add up and may repeat.
      held.insert(held.end(), positions.begin(), positions.end());
    }
  }
  if (changes.skip_save && !numbered.logged) return false;
  ++marks.commit;
  state.commits.store(marks.commit, std::memory_order_release);
  // Outer watchers get the number too, so it is not lost when an inner one ends.
  for (OwnCommits* watch = own_commits; watch != nullptr; watch = watch->outer_) watch->last_ = marks.commit;
  return true;
}

void finish_commit(ServerState& state, Numbered numbered, bool changed) {
  if (changed) {
    // Set before the saver is notified, so that it finds the flag when it wakes.
    state.dirty = true;
    if (Journal* journal = state.journal()) journal->wake();
    if (state.saver_running) {
      state.saver_wake->notify_one();
    } else {
      // With no saver running, the save happens on the calling thread, before the events go out.
      save_store(state);
    }
  }
  // Runs for unchanged commits too, or transient events would reach nobody.
  for (auto& event : numbered.events) state.events->send(std::move(event));
}

}  // namespace zenip::server
