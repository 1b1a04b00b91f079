#pragma once
// One entry of the store's journal (state.journal beside state.json): what a group of
// commits changed, as the records themselves, so that replaying the entries in order
// on the store they follow gives back the store as it stood after those commits.
//
// Sessions, documents and conversation threads stand as the records set (each
// replacing the record of its id, or added after the others, in the entry's order)
// and the ids removed; threads stand whole when a change reordered them. The small
// collections (attachments, drafts, seen blocks, GitHub drafts) stand whole when they
// changed. The events are the ones logged since the entry before; the cursor, the
// counters, the hand-back time and the layout marks stand in every entry, so ids and
// cursors come back exactly as they were.
//
// Applying is the one mechanism both for the journal writer's own copy of the store
// and for the replay at start: what one does the other does.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/record.hpp"
#include "server/state/store.hpp"

namespace zenip::server::persist {

template <class T>
struct RecordChanges {
  std::vector<T> set;                // replaced in place, or added at the end in this order
  std::vector<std::string> removed;  // the ids of records no longer there
  bool empty() const { return set.empty() && removed.empty(); }
  bool operator==(const RecordChanges&) const = default;
};
const record::Struct& describe(record::Tag<RecordChanges<model::Session>>);
const record::Struct& describe(record::Tag<RecordChanges<model::Document>>);
const record::Struct& describe(record::Tag<RecordChanges<model::Comment>>);

struct JournalEntry {
  std::uint64_t commit = 0;  // the number of the last commit the entry holds
  std::optional<RecordChanges<model::Session>> sessions;
  std::optional<RecordChanges<model::Document>> documents;
  std::optional<RecordChanges<model::Comment>> threads;
  std::optional<std::vector<model::Comment>> comments;  // all threads, in order
  std::optional<std::vector<model::Attachment>> attachments;
  std::optional<std::vector<model::QuestionsDraft>> drafts;
  std::optional<std::vector<model::QuestionsSeen>> questions_seen;
  std::optional<std::vector<model::GithubDraft>> github_drafts;
  std::vector<model::Event> events;  // logged after the entry before, oldest first
  std::uint64_t cursor = 0;
  Counters counters;
  std::optional<time::Timestamp> handed_back_at;
  bool read_tracking = true;
  bool conversations = true;
  bool compact_log = true;
  std::optional<OldLinks> old_links;
  bool operator==(const JournalEntry&) const = default;
};
const record::Struct& describe(record::Tag<JournalEntry>);

// What `now` holds that `before` (the store as the last entry left it) does not, as
// an entry numbered `commit`. Sessions, documents and the small collections are
// compared; of the threads only those named in `threads` are looked at (a commit
// names each thread it edits), unless `all_threads`.
JournalEntry diff_stores(const Store& before, const Store& now, std::uint64_t commit,
                         const std::vector<std::string>& threads, bool all_threads);

// Applies the entry to `store`, taking its records. Fails (zenip::Error), changing
// nothing, for an entry that cannot follow this store: events not newer than its log.
void apply_entry(Store& store, JournalEntry&& entry);

}  // namespace zenip::server::persist
