#pragma once
// The commit step: the one way a change enters the server's state.
//
//   auto id = commit_state_events(state, [&](Store& store, ChangeList& changes) {
//     ...check everything that can fail...   // nothing written yet
//     store.documents.push_back(document);
//     changes.push(session_id, document.id, model::DocumentOpened{...});
//     return document.id;
//   });
//
// Under the state lock the change edits the records and lists its events; the step
// numbers them (a transient kind carries the current cursor, every other kind raises
// it by one), stamps them with the server clock, logs the numbered ones and releases
// the lock. Then it marks the store dirty and wakes the store saver (before the saver
// runs, it saves on this thread), and last broadcasts every event in order.
//
// A change that edits, adds or removes a conversation thread names it
// (changes.thread_changed(id)), or says it reordered them (changes.threads_reordered()):
// the journal (journal.hpp) writes those threads alone, so what a commit costs it
// follows the change, not the store. The other collections it finds by itself. A
// thread found for editing through thread_in_store or stored_thread
// (threads/thread_store.hpp) during a change is named by the lookup itself
// (committing_changes()).
//
// A change makes every check that can fail before its first write. When it throws, the
// step lets the failure through and numbers, logs, saves and broadcasts nothing: the
// cursor, the log and the file stay as they were.
#include <cstddef>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "model/events/event.hpp"
#include "server/state/server_state.hpp"
#include "server/state/store.hpp"

namespace zenip::server {

// A change before it is committed.
struct OutgoingEvent {
  std::optional<std::string> session_id;
  std::optional<std::string> document_id;
  model::EventPayload payload;
};

// What a change lists while it holds the lock.
struct ChangeList {
  std::vector<OutgoingEvent> events;
  // Set by a change that leaves nothing to save (the HTTP runner's progress): with no
  // event logged, the store is then neither marked dirty nor saved.
  bool skip_save = false;
  // The threads this change edited, added or removed, by id; or all of them.
  std::vector<std::string> threads;
  bool all_threads = false;
  // Threads of which this change touched, among the replies the thread held before it,
  // only those at these positions (besides replies added and the thread's other fields):
  // the journal compares those replies alone, whatever else named the thread.
  std::vector<std::pair<std::string, std::vector<std::size_t>>> replies;

  void thread_changed(std::string id) { threads.push_back(std::move(id)); }
  void threads_reordered() { all_threads = true; }
  void replies_changed(std::string thread, std::vector<std::size_t> positions) {
    threads.push_back(thread);
    replies.emplace_back(std::move(thread), std::move(positions));
  }

  void push(std::optional<std::string> session_id, std::optional<std::string> document_id,
            model::EventPayload payload) {
    events.push_back({std::move(session_id), std::move(document_id), std::move(payload)});
  }
};

// The change list of the change running on this thread under the state lock, if any:
// what lookups of records for editing name their record in.
ChangeList* committing_changes();

// Makes `changes` the running change's list for its scope.
class CommittingScope {
 public:
  explicit CommittingScope(ChangeList& changes);
  ~CommittingScope();
  CommittingScope(const CommittingScope&) = delete;
  CommittingScope& operator=(const CommittingScope&) = delete;

 private:
  ChangeList* outer_;
};

// For its scope, the number of the last commit that changed the store on this thread:
// a request handled on one thread waits for its own commit alone, so a failure to save
// another request's change is never its answer.
class OwnCommits {
 public:
  OwnCommits();
  ~OwnCommits();
  OwnCommits(const OwnCommits&) = delete;
  OwnCommits& operator=(const OwnCommits&) = delete;
  // 0 when none was made.
  std::uint64_t last() const { return last_; }

 private:
  friend bool mark_commit(ServerState&, ChangeList&, const struct Numbered&);
  std::uint64_t last_ = 0;
  OwnCommits* outer_;
};

inline void push_outgoing_event(ChangeList& changes, std::optional<std::string> session_id,
                                std::optional<std::string> document_id, model::EventPayload payload) {
  changes.push(std::move(session_id), std::move(document_id), std::move(payload));
}

// The events of one commit, numbered, and whether one of them was logged.
struct Numbered {
  std::vector<model::Event> events;
  bool logged = false;
};

// The part of the commit step done under the state lock: applies page renames, numbers,
// stamps and logs the listed events.
Numbered number_and_log(Store& store, ChangeList& changes);
// Still under the lock: whether the commit changed the store, and if so its number
// and the threads it named go to the journal's marks.
bool mark_commit(ServerState& state, ChangeList& changes, const Numbered& numbered);
// The part after the lock: dirty flag and save or wake, then the broadcast.
void finish_commit(ServerState& state, Numbered numbered, bool changed);

template <class Change>
auto commit_state_events(ServerState& state, Change&& change) {
  using Result = std::invoke_result_t<Change&, Store&, ChangeList&>;
  ChangeList changes;
  Numbered numbered;
  bool changed = false;
  if constexpr (std::is_void_v<Result>) {
    {
      auto store = state.lock_store();
      {
        CommittingScope running(changes);
        change(*store, changes);
      }
      numbered = number_and_log(*store, changes);
      changed = mark_commit(state, changes, numbered);
    }
    finish_commit(state, std::move(numbered), changed);
  } else {
    std::optional<Result> result;
    {
      auto store = state.lock_store();
      {
        CommittingScope running(changes);
        result.emplace(change(*store, changes));
      }
      numbered = number_and_log(*store, changes);
      changed = mark_commit(state, changes, numbered);
    }
    finish_commit(state, std::move(numbered), changed);
    return std::move(*result);
  }
}

// The HTTP request runner's progress: one transient `http_progress` event, committed
// with skip_save, so the store is neither marked dirty nor saved.
void publish_http_progress(ServerState& state, std::optional<std::string> session_id, std::string document_id,
                           std::string place, std::string request, model::http::Progress progress);

// A renamed page: favorites naming it and the reading place (its page and the pages
// above it) follow, in the document with that id; no such document: nothing.
void apply_page_rename(std::vector<model::Document>& documents, std::string_view document_id,
                       std::string_view previous, std::string_view page);

}  // namespace zenip::server
