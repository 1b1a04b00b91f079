#pragma once
// One entry of the store's journal (state.journal beside state.json): what a group of
// commits changed, so that replaying the entries in order on the store they follow
// gives back the store as it stood after those commits. An entry holds the change,
// not the records around it: a reply costs the reply and the few fields of its thread
// that changed with it, not the conversation.
//
// Sessions, documents and conversation threads stand as the records added (whole,
// after the others, in the entry's order), the records edited (by id, as the patch
// of what changed in them: record_patch.hpp) and the ids removed; they stand whole
// only when a change reordered them. The small collections (attachments, drafts,
// seen blocks, GitHub drafts) stand as list patches (`lists`). The events are the
// ones logged since the entry before; the cursor, the counters, the hand-back time and
// the layout marks stand in every entry, so ids and cursors come back exactly as they
// were.
//
// Entries of the former format are still read: there a record edited stood whole in
// `set` (replacing the record of its id) and a small collection that changed stood
// whole under its own key.
//
// Applying is the one mechanism both for the journal writer's own copy of the store
// and for the replay at start: what one does the other does.
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/json.hpp"
#include "core/record.hpp"
#include "server/persist/store.hpp"

namespace zenip::server::persist {

// One record edited: its id and the patch of what changed in it.
struct RecordEdit {
  std::string id;
  json::value changes;
  bool operator==(const RecordEdit&) const = default;
};
const record::Struct& describe(record::Tag<RecordEdit>);

// Applied in this order: the removed, the edits, the records set.
template <class T>
struct RecordChanges {
  std::vector<T> set;                // replaced in place, or added at the end in this order
  std::vector<RecordEdit> edit;      // records there before, patched
  std::vector<std::string> removed;  // the ids of records no longer there
  bool empty() const { return set.empty() && edit.empty() && removed.empty(); }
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
  // The small collections' list patches, by their keys in the store; null when none changed.
  json::value lists;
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

// Threads of which only the replies at these positions (ascending) may have changed
// among those both stores hold, by thread id.
using RepliesTouched = std::unordered_map<std::string, std::vector<std::size_t>>;

// What `now` holds that `before` (the store as the last entry left it) does not, as
// an entry numbered `commit`. Sessions, documents and the small collections are
// compared; of the threads only those named in `threads` or in `replies` are looked at
// (a commit names each thread it edits), unless `all_threads`; of a thread named in
// `replies` alone, only the replies given there and those added (a reply to a long
// conversation costs the reply, not the conversation). A record edited in place is
// written as its patch, so the entry's size follows the change.
JournalEntry diff_stores(const Store& before, const Store& now, std::uint64_t commit,
                         const std::vector<std::string>& threads, bool all_threads,
                         const RepliesTouched& replies = {});

// Applies the entry to `store`, taking its records. Fails (zenip::Error) for an entry
// that cannot follow this store: events not newer than its log (then changing
// nothing), an edit of a record that is not there or a patch that cannot be read
// (then the store may be part changed: the caller goes back to the store before it).
void apply_entry(Store& store, JournalEntry&& entry);

}  // namespace zenip::server::persist
