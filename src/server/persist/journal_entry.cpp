/*
 * Writes the difference between two states of the store as a journal entry, and applies such an
 * entry to a store. diff_stores compares sessions, documents and threads by id, the smaller lists
 * as patches and the events by sequence number, and copies the remaining fields whole. apply_entry
 * replays this on a store in the state the entry was made from, removing before editing and
 * editing before adding. The two halves must be changed together, since the order one side applies
 * in decides what the other may leave out. The descriptions at the top give the entry its stored
 * member names.
 */
#include "server/persist/journal_entry.hpp"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "core/error.hpp"
#include "server/persist/record_patch.hpp"

namespace zenip::server::persist {

using namespace zenip::record;

namespace {

// Each record type has its own static structure, built on the first call. `name` counts only then,
// so a type must be given the same name at every call.
template <class T>
const Struct& describe_changes(std::string_view name) {
  static const Struct s = structure(name, {
      field<&RecordChanges<T>::set>("set", defaulted, omit_empty),
      field<&RecordChanges<T>::edit>("edit", defaulted, omit_empty),
      field<&RecordChanges<T>::removed>("removed", defaulted, omit_empty),
  });
  return s;
}

}  // namespace

const Struct& describe(Tag<RecordEdit>) {
  static const Struct s = structure("RecordEdit", {
      field<&RecordEdit::id>("id"),
      field<&RecordEdit::changes>("changes"),
  });
  return s;
}

const Struct& describe(Tag<RecordChanges<model::Session>>) { return describe_changes<model::Session>("SessionChanges"); }
const Struct& describe(Tag<RecordChanges<model::Document>>) {
  return describe_changes<model::Document>("DocumentChanges");
}
const Struct& describe(Tag<RecordChanges<model::Comment>>) { return describe_changes<model::Comment>("ThreadChanges"); }

// The members without an omit option are those diff_stores fills for each entry, changed or not.
// Renaming a member here changes the stored form, and entries already written keep the old name.
const Struct& describe(Tag<JournalEntry>) {
  static const Struct s = structure("JournalEntry", {
      field<&JournalEntry::commit>("commit"),
      field<&JournalEntry::sessions>("sessions", omit_absent),
      field<&JournalEntry::documents>("documents", omit_absent),
      field<&JournalEntry::threads>("threads", omit_absent),
      field<&JournalEntry::comments>("comments", omit_absent),
      field<&JournalEntry::attachments>("attachments", omit_absent),
      field<&JournalEntry::drafts>("drafts", omit_absent),
      field<&JournalEntry::questions_seen>("questions_seen", omit_absent),
      field<&JournalEntry::github_drafts>("github_drafts", omit_absent),
      field<&JournalEntry::lists>("lists", omit_empty),
      field<&JournalEntry::events>("events", defaulted, omit_empty),
      field<&JournalEntry::cursor>("cursor"),
      field<&JournalEntry::counters>("counters"),
      field<&JournalEntry::handed_back_at>("handed_back_at", omit_absent),
      field<&JournalEntry::read_tracking>("read_tracking"),
      field<&JournalEntry::conversations>("conversations"),
      field<&JournalEntry::compact_log>("compact_log"),
      field<&JournalEntry::old_links>("old_links", omit_absent),
  });
  return s;
}

namespace {

// ---- diffing

// Whether applying `removed` and then adding `now`'s records after the kept ones
// gives `now`'s order: `now` is `before` with some records removed and some added
// at the end. Edits in place keep the order too.
template <class T>
bool keeps_order(const std::vector<T>& before, const std::vector<T>& now, const std::unordered_set<std::string_view>& gone) {
  // `at` counts the records of `now` matched so far. From a, b, c to a, c, d with b gone, a and c
  // match and d is left over as an addition: true. From a, b to b, a the first comparison already
  // fails.
  std::size_t at = 0;
  for (const auto& record : before) {
    if (gone.contains(record.id)) continue;
    if (at == now.size() || now[at].id != record.id) return false;
    ++at;
  }
  return true;
}

// A record of `now` that differs from its namesake in `before` (null when new).
template <class T>
struct Changed {
  const T* before = nullptr;
  const T* now = nullptr;
};

// `now`'s record as changes: an edit when it was there before, else the record whole.
template <class T>
void add_changed(RecordChanges<T>& changes, const Changed<T>& changed) {
  if (changed.before == nullptr) {
    changes.set.push_back(*changed.now);
    return;
  }
  json::value patch = diff_record(*changed.before, *changed.now);
  // A null patch means there is nothing to write, so no edit with empty changes is stored.
  if (!patch.is_null()) changes.edit.push_back({changed.now->id, std::move(patch)});
}

// Every record of `now` that differs from its namesake in `before`, and the ids gone;
// nothing when the order changed otherwise (the caller writes the whole collection).
template <class T>
std::optional<RecordChanges<T>> compare_records(const std::vector<T>& before, const std::vector<T>& now) {
  // The first loop walks the ids both sides share from the start. From a, b, c to a, b, c, d with
  // b altered, it records an edit of b and ends at 3, the size of `before`, so d is added whole
  // and the lookup tables below are never built.
  RecordChanges<T> changes;
  std::size_t common = std::min(before.size(), now.size());
  std::size_t i = 0;
  while (i < common && before[i].id == now[i].id) {
    if (!(before[i] == now[i])) add_changed(changes, {&before[i], &now[i]});
    ++i;
  }
  if (i == before.size()) {  // the usual case: edits in place, records added at the end
    for (; i < now.size(); ++i) add_changed(changes, {nullptr, &now[i]});
    return changes;
  }
  // The ids part ways before the end of `before`, so a record was removed or moved. The edits
  // found so far are dropped, because the loop over all of `now` below finds them again and they
  // would be stored twice.
  changes = {};
  // The keys here and in the two sets are views of the ids in `before` and `now`, which stay
  // unchanged while the tables live.
  std::unordered_map<std::string_view, const T*> previous;
  for (const auto& record : before) previous.emplace(record.id, &record);
  std::unordered_set<std::string_view> present;
  for (const auto& record : now) present.insert(record.id);
  std::unordered_set<std::string_view> gone;
  for (const auto& record : before) {
    if (!present.contains(record.id)) {
      gone.insert(record.id);
      changes.removed.push_back(record.id);
    }
  }
  if (!keeps_order(before, now, gone)) return std::nullopt;
  for (const auto& record : now) {
    auto it = previous.find(record.id);
    if (it == previous.end()) {
      add_changed(changes, {nullptr, &record});
    } else if (!(*it->second == record)) {
      add_changed(changes, {it->second, &record});
    }
  }
  return changes;
}

// The named threads found in `threads`, by index, looked for from the end (the named
// threads are mostly the newest) until all are found.
std::unordered_map<std::string_view, std::size_t> find_threads(const std::vector<model::Comment>& threads,
                                                               const std::unordered_set<std::string_view>& wanted) {
  std::unordered_map<std::string_view, std::size_t> found;
  // Testing `i-- > 0` before the body lets the unsigned index reach 0 without wrapping. A wanted
  // id that is not there keeps the count short, so the whole vector is walked for it.
  for (std::size_t i = threads.size(); i-- > 0 && found.size() < wanted.size();) {
    if (wanted.contains(threads[i].id)) found.emplace(threads[i].id, i);
  }
  return found;
}

// A thread's patch when only the replies at `replies` may differ among those both hold.
void add_changed_replies(RecordChanges<model::Comment>& changes, const model::Comment& before,
                         const model::Comment& now, const std::vector<std::size_t>& replies) {
  json::value patch =
      diff_record_with(before, now, "replies", diff_list_at(before.replies, now.replies, replies));
  if (!patch.is_null()) changes.edit.push_back({now.id, std::move(patch)});
}

// The named threads: those edited as their patches, those added whole (in the store's
// order), and those gone. Of a thread in `replies` and not in `names`, only the replies
// given there are compared.
RecordChanges<model::Comment> named_threads(const std::vector<model::Comment>& before,
                                            const std::vector<model::Comment>& now,
                                            const std::vector<std::string>& names, const RepliesTouched& replies) {
  // Only the threads given in `names` or `replies` are looked at; a change to any other thread
  // does not reach the entry, so the caller must name each one it touched.
  RecordChanges<model::Comment> changes;
  std::unordered_set<std::string_view> whole(names.begin(), names.end());
  std::unordered_set<std::string_view> wanted = whole;
  for (const auto& [name, positions] : replies) wanted.insert(name);
  const auto in_now = find_threads(now, wanted);
  const auto in_before = find_threads(before, wanted);
  std::vector<std::size_t> added;
  for (const auto& [name, at] : in_now) {
    auto was = in_before.find(name);
    if (was == in_before.end()) {
      added.push_back(at);
    } else if (auto touched = replies.find(std::string(name)); touched != replies.end() && !whole.contains(name)) {
      add_changed_replies(changes, before[was->second], now[at], touched->second);
    } else {
      add_changed(changes, {&before[was->second], &now[at]});
    }
  }
  // The loop above ran in hash order, which says nothing about the store. Sorting the positions
  // makes apply_changes append the new threads in the order they have in `now`.
  std::sort(added.begin(), added.end());
  for (std::size_t at : added) changes.set.push_back(now[at]);
  for (std::string_view name : wanted) {
    // A name in neither store lands here too; applying it removes nothing.
    if (!in_now.contains(name)) changes.removed.emplace_back(name);
  }
  // Removals and edits are sorted by id, so the same change gives the same entry whatever the hash
  // order was.
  std::sort(changes.removed.begin(), changes.removed.end());
  std::sort(changes.edit.begin(), changes.edit.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
  return changes;
}

template <class T>
void compare_list(json::object& lists, std::string_view key, const std::vector<T>& before, const std::vector<T>& now) {
  json::value patch = diff_list(before, now);
  // Equal lists leave no key, and when all four are equal diff_stores leaves `lists` unset.
  if (!patch.is_null()) lists[key] = std::move(patch);
}

template <class T>
void compare_keyed(std::optional<RecordChanges<T>>& out, std::optional<std::vector<T>>* whole,
                   const std::vector<T>& before, const std::vector<T>& now) {
  if (auto changes = compare_records(before, now)) {
    // Without changes `out` stays empty, so the entry has no member for this collection.
    if (!changes->empty()) out = std::move(*changes);
  } else if (whole) {
    *whole = now;
  } else {
    // No whole form: all of them removed and set again, in order.
    RecordChanges<T> all;
    for (const auto& record : before) all.removed.push_back(record.id);
    // Works because apply_changes removes before it sets: the collection is emptied, then refilled
    // in the new order. Without the removals, records already there would be replaced at their old
    // positions.
    all.set = now;
    out = std::move(all);
  }
}

// ---- applying

// Where each record stands, by id, when many are looked for; else none.
template <class T>
std::unordered_map<std::string_view, std::size_t> index_when_many(const std::vector<T>& records, std::size_t lookups) {
  std::unordered_map<std::string_view, std::size_t> at;
  // Up to eight lookups scan the records directly; from the ninth on, a table over all of them is
  // built. An empty table tells position_of to scan.
  if (lookups > 8) {
    at.reserve(records.size());
    for (std::size_t i = 0; i < records.size(); ++i) at.emplace(records[i].id, i);
  }
  return at;
}

// Gives `end` when the id is not found, so callers compare against the limit they passed. The scan
// runs backwards over the positions below `end`.
template <class T>
std::size_t position_of(const std::vector<T>& records, const std::unordered_map<std::string_view, std::size_t>& at,
                        std::string_view id, std::size_t end) {
  if (!at.empty()) {
    auto it = at.find(id);
    return it == at.end() ? end : it->second;
  }
  for (std::size_t i = end; i-- > 0;) {
    if (records[i].id == id) return i;
  }
  return end;
}

// The order is part of the format. Removing first lets an entry remove and set the same id, as
// compare_keyed does for a reordered collection, and an edit must name a record that is still
// there after the removals.
template <class T>
void apply_changes(std::vector<T>& records, RecordChanges<T>&& changes) {
  if (!changes.removed.empty()) {
    std::unordered_set<std::string_view> gone(changes.removed.begin(), changes.removed.end());
    std::erase_if(records, [&](const T& record) { return gone.contains(record.id); });
  }
  if (!changes.edit.empty()) {
    const auto at = index_when_many(records, changes.edit.size());
    for (const RecordEdit& edit : changes.edit) {
      const std::size_t found = position_of(records, at, edit.id, records.size());
      if (found == records.size()) throw Error("the record edited, " + edit.id + ", is not there");
      try {
        apply_record(records[found], edit.changes);
      } catch (const Error& error) {
        throw Error("applying the changes of " + edit.id, error);
      }
    }
  }
  if (changes.set.empty()) return;
  // A position below this size means the record was there already and is replaced where it stands;
  // any other is appended, which gives the order keeps_order checked for.
  const std::size_t before = records.size();
  const auto at = index_when_many(records, changes.set.size());
  for (auto& record : changes.set) {
    const std::size_t found = position_of(records, at, record.id, before);
    if (found < before) {
      records[found] = std::move(record);
    } else {
      records.push_back(std::move(record));
    }
  }
}

template <class T>
void take_whole(std::vector<T>& into, std::optional<std::vector<T>>& from) {
  if (from) into = std::move(*from);
}

template <class T>
void apply_list_of(std::vector<T>& into, const json::object& lists, std::string_view key) {
  if (const json::value* patch = lists.if_contains(key)) {
    try {
      apply_list(into, *patch);
    } catch (const Error& error) {
      throw Error("applying the changes of the " + std::string(key), error);
    }
  }
}

void check_events(const Store& store, const std::vector<model::Event>& events) {
  // Numbers must rise strictly, but may leave gaps: after 7, the events 8 and 10 pass, while 8 and
  // 8 are refused. An empty store counts as 0, so its first event needs at least 1.
  std::uint64_t last = store.events.empty() ? 0 : store.events.back().seq;
  for (const auto& event : events) {
    if (event.seq <= last) {
      throw Error("event " + std::to_string(event.seq) + " is not newer than " + std::to_string(last) +
                  ", the last one before it");
    }
    last = event.seq;
  }
}

}  // namespace

JournalEntry diff_stores(const Store& before, const Store& now, std::uint64_t commit,
                         const std::vector<std::string>& threads, bool all_threads, const RepliesTouched& replies) {
  JournalEntry entry;
  entry.commit = commit;
  // Sessions and documents have no whole form in the entry, hence the null; a new order of theirs
  // is written as removing and setting all of them.
  compare_keyed<model::Session>(entry.sessions, nullptr, before.sessions, now.sessions);
  compare_keyed<model::Document>(entry.documents, nullptr, before.documents, now.documents);
  if (all_threads) {
    compare_keyed(entry.threads, &entry.comments, before.comments, now.comments);
  } else if (!threads.empty() || !replies.empty()) {
    entry.threads = named_threads(before.comments, now.comments, threads, replies);
  }
  json::object lists;
  compare_list(lists, "attachments", before.attachments, now.attachments);
  compare_list(lists, "drafts", before.drafts, now.drafts);
  compare_list(lists, "questions_seen", before.questions_seen, now.questions_seen);
  compare_list(lists, "github_drafts", before.github_drafts, now.github_drafts);
  if (!lists.empty()) entry.lists = std::move(lists);
  // New events are found by number and not by position, so it does not matter if `now` has dropped
  // old ones from the front. With 12 last in `before` and 5 to 15 in `now`, the walk back from the
  // end stops at 12 and takes 13, 14 and 15.
  const std::uint64_t last = before.events.empty() ? 0 : before.events.back().seq;
  auto first_new = now.events.end();
  while (first_new != now.events.begin() && std::prev(first_new)->seq > last) --first_new;
  entry.events.assign(first_new, now.events.end());
  // Copied without comparing, so apply_entry can assign them all; an absent `handed_back_at`
  // therefore clears the store's and does not mean unchanged.
  entry.cursor = now.cursor;
  entry.counters = now.counters;
  entry.handed_back_at = now.handed_back_at;
  entry.read_tracking = now.read_tracking;
  entry.conversations = now.conversations;
  entry.compact_log = now.compact_log;
  entry.old_links = now.old_links;
  return entry;
}

void apply_entry(Store& store, JournalEntry&& entry) {
  // Both checks come before the first change, so an entry refused here leaves the store as it was.
  // An error thrown further down leaves the changes already applied in place.
  check_events(store, entry.events);
  if (!entry.lists.is_null() && !entry.lists.is_object()) throw Error("the lists' changes are an object");
  if (entry.sessions) apply_changes(store.sessions, std::move(*entry.sessions));
  if (entry.documents) apply_changes(store.documents, std::move(*entry.documents));
  // Whole collections go in before the changes by record, so that edits land on the new content.
  // The same holds for the four lists below, which diff_stores writes only as patches in `lists`.
  take_whole(store.comments, entry.comments);
  if (entry.threads) apply_changes(store.comments, std::move(*entry.threads));
  take_whole(store.attachments, entry.attachments);
  take_whole(store.drafts, entry.drafts);
  take_whole(store.questions_seen, entry.questions_seen);
  take_whole(store.github_drafts, entry.github_drafts);
  if (entry.lists.is_object()) {
    const json::object& lists = entry.lists.get_object();
    apply_list_of(store.attachments, lists, "attachments");
    apply_list_of(store.drafts, lists, "drafts");
    apply_list_of(store.questions_seen, lists, "questions_seen");
    apply_list_of(store.github_drafts, lists, "github_drafts");
  }
  for (auto& event : entry.events) store.events.push_back(std::move(event));
  trim_event_log(store);
  store.cursor = entry.cursor;
  store.counters = entry.counters;
  store.handed_back_at = entry.handed_back_at;
  store.read_tracking = entry.read_tracking;
  store.conversations = entry.conversations;
  store.compact_log = entry.compact_log;
  store.old_links = entry.old_links;
}

}  // namespace zenip::server::persist
