#include "server/persist/journal_entry.hpp"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "core/error.hpp"

namespace zenip::server::persist {

using namespace zenip::record;

namespace {

template <class T>
const Struct& describe_changes(std::string_view name) {
  static const Struct s = structure(name, {
      field<&RecordChanges<T>::set>("set", defaulted, omit_empty),
      field<&RecordChanges<T>::removed>("removed", defaulted, omit_empty),
  });
  return s;
}

}  // namespace

const Struct& describe(Tag<RecordChanges<model::Session>>) { return describe_changes<model::Session>("SessionChanges"); }
const Struct& describe(Tag<RecordChanges<model::Document>>) {
  return describe_changes<model::Document>("DocumentChanges");
}
const Struct& describe(Tag<RecordChanges<model::Comment>>) { return describe_changes<model::Comment>("ThreadChanges"); }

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
  std::size_t at = 0;
  for (const auto& record : before) {
    if (gone.contains(record.id)) continue;
    if (at == now.size() || now[at].id != record.id) return false;
    ++at;
  }
  return true;
}

// Every record of `now` that differs from its namesake in `before`, and the ids gone;
// nothing when the order changed otherwise (the caller writes the whole collection).
template <class T>
std::optional<RecordChanges<T>> compare_records(const std::vector<T>& before, const std::vector<T>& now) {
  RecordChanges<T> changes;
  std::size_t common = std::min(before.size(), now.size());
  std::size_t i = 0;
  while (i < common && before[i].id == now[i].id) {
    if (!(before[i] == now[i])) changes.set.push_back(now[i]);
    ++i;
  }
  if (i == before.size()) {  // the usual case: edits in place, records added at the end
    for (; i < now.size(); ++i) changes.set.push_back(now[i]);
    return changes;
  }
  changes.set.clear();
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
    if (it == previous.end() || !(*it->second == record)) changes.set.push_back(record);
  }
  return changes;
}

// The named threads as they stand now (in the store's order) and those gone.
RecordChanges<model::Comment> named_threads(const std::vector<model::Comment>& now,
                                            const std::vector<std::string>& names) {
  RecordChanges<model::Comment> changes;
  std::unordered_set<std::string_view> wanted(names.begin(), names.end());
  std::vector<std::size_t> found;
  // The named threads are mostly the newest: look from the end and stop once all are found.
  for (std::size_t i = now.size(); i-- > 0 && found.size() < wanted.size();) {
    if (wanted.contains(now[i].id)) found.push_back(i);
  }
  std::sort(found.begin(), found.end());
  std::unordered_set<std::string_view> seen;
  for (std::size_t i : found) {
    changes.set.push_back(now[i]);
    seen.insert(now[i].id);
  }
  for (std::string_view name : wanted) {
    if (!seen.contains(name)) changes.removed.emplace_back(name);
  }
  std::sort(changes.removed.begin(), changes.removed.end());
  return changes;
}

template <class T>
void compare_whole(std::optional<std::vector<T>>& out, const std::vector<T>& before, const std::vector<T>& now) {
  if (!(before == now)) out = now;
}

template <class T>
void compare_keyed(std::optional<RecordChanges<T>>& out, std::optional<std::vector<T>>* whole,
                   const std::vector<T>& before, const std::vector<T>& now) {
  if (auto changes = compare_records(before, now)) {
    if (!changes->empty()) out = std::move(*changes);
  } else if (whole) {
    *whole = now;
  } else {
    // No whole form: all of them removed and set again, in order.
    RecordChanges<T> all;
    for (const auto& record : before) all.removed.push_back(record.id);
    all.set = now;
    out = std::move(all);
  }
}

// ---- applying

template <class T>
void apply_changes(std::vector<T>& records, RecordChanges<T>&& changes) {
  if (!changes.removed.empty()) {
    std::unordered_set<std::string_view> gone(changes.removed.begin(), changes.removed.end());
    std::erase_if(records, [&](const T& record) { return gone.contains(record.id); });
  }
  if (changes.set.empty()) return;
  const std::size_t before = records.size();
  std::unordered_map<std::string_view, std::size_t> at;
  if (changes.set.size() > 8) {
    at.reserve(before);
    for (std::size_t i = 0; i < before; ++i) at.emplace(records[i].id, i);
  }
  for (auto& record : changes.set) {
    std::size_t found = before;
    if (!at.empty()) {
      if (auto it = at.find(record.id); it != at.end()) found = it->second;
    } else {
      for (std::size_t i = before; i-- > 0;) {
        if (records[i].id == record.id) {
          found = i;
          break;
        }
      }
    }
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

void check_events(const Store& store, const std::vector<model::Event>& events) {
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
                         const std::vector<std::string>& threads, bool all_threads) {
  JournalEntry entry;
  entry.commit = commit;
  compare_keyed<model::Session>(entry.sessions, nullptr, before.sessions, now.sessions);
  compare_keyed<model::Document>(entry.documents, nullptr, before.documents, now.documents);
  if (all_threads) {
    compare_keyed(entry.threads, &entry.comments, before.comments, now.comments);
  } else if (!threads.empty()) {
    entry.threads = named_threads(now.comments, threads);
  }
  compare_whole(entry.attachments, before.attachments, now.attachments);
  compare_whole(entry.drafts, before.drafts, now.drafts);
  compare_whole(entry.questions_seen, before.questions_seen, now.questions_seen);
  compare_whole(entry.github_drafts, before.github_drafts, now.github_drafts);
  const std::uint64_t last = before.events.empty() ? 0 : before.events.back().seq;
  auto first_new = now.events.end();
  while (first_new != now.events.begin() && std::prev(first_new)->seq > last) --first_new;
  entry.events.assign(first_new, now.events.end());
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
  check_events(store, entry.events);
  if (entry.sessions) apply_changes(store.sessions, std::move(*entry.sessions));
  if (entry.documents) apply_changes(store.documents, std::move(*entry.documents));
  take_whole(store.comments, entry.comments);
  if (entry.threads) apply_changes(store.comments, std::move(*entry.threads));
  take_whole(store.attachments, entry.attachments);
  take_whole(store.drafts, entry.drafts);
  take_whole(store.questions_seen, entry.questions_seen);
  take_whole(store.github_drafts, entry.github_drafts);
  for (auto& event : entry.events) store.events.push_back(std::move(event));
  while (store.events.size() > event_log_limit) store.events.pop_front();
  store.cursor = entry.cursor;
  store.counters = entry.counters;
  store.handed_back_at = entry.handed_back_at;
  store.read_tracking = entry.read_tracking;
  store.conversations = entry.conversations;
  store.compact_log = entry.compact_log;
  store.old_links = entry.old_links;
}

}  // namespace zenip::server::persist
