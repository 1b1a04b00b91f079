#pragma once
// Patches of stored records: what changed in a record, so that the journal writes the
// change and not the record around it (a reply, not its whole conversation).
//
// A record's patch is a JSON object holding, under the keys of its field table, the
// new value of each field that changed, written by that field's own codec. A field the
// record's patch table names as a part is patched in turn rather than written whole:
//
//   a list   {"size": n, "at": [[i, element], ...], "edit": [[i, patch], ...]}: the list
//            cut or grown to n elements, the elements at those positions set ("at",
//            whole) or, for elements whose record has a patch table, patched ("edit");
//            the others are the ones that stood there. An append costs the elements
//            appended, an edit in place the element (or its patch).
//   a map    {"set": {key: value, ...}, "removed": [key, ...]}
//
// Applying the patch taken from `before` to `now` onto `before` gives `now`. A patch
// names fields by key; a key the record does not know (a newer version's) is skipped,
// as the record reader skips it. Applying fails (zenip::Error) on a patch of the
// wrong shape or an element the list does not hold; the record may then be part
// changed (the replay goes back to the store before the entry, journal_file.cpp).
//
// The tables are below (record_patch.cpp): the conversation thread (its replies,
// notices, checks asked, attachments, resolved places), the session (its
// collaborators, activities, permission requests, watches, queues and progress runs),
// the progress run (its steps, failures and lines), the document (its favorites and
// folds by page).
#include <algorithm>
#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.hpp"
#include "core/json.hpp"
#include "core/record.hpp"
#include "model/conversations/comment.hpp"
#include "model/documents/document.hpp"
#include "model/progress/progress.hpp"
#include "model/sessions/session.hpp"

namespace zenip::server::persist {

// A field patched in turn: its patch from one record to another (null when the field
// is the same) and how a patch is applied to it.
template <class R>
struct PatchPart {
  std::string_view key;
  json::value (*diff)(const R& before, const R& now) = nullptr;
  void (*apply)(R& record, const json::value& patch) = nullptr;
};

template <class R>
struct PatchTable {
  std::vector<PatchPart<R>> parts;
  const PatchPart<R>* find(std::string_view key) const {
    for (const auto& part : parts) {
      if (part.key == key) return &part;
    }
    return nullptr;
  }
};

const PatchTable<model::Comment>& patch_table(record::Tag<model::Comment>);
const PatchTable<model::Session>& patch_table(record::Tag<model::Session>);
const PatchTable<model::ProgressRun>& patch_table(record::Tag<model::ProgressRun>);
const PatchTable<model::Document>& patch_table(record::Tag<model::Document>);

template <class R>
concept Patchable = requires { patch_table(record::Tag<R>{}); };

template <class E>
json::value diff_list(const std::vector<E>& before, const std::vector<E>& now);
// diff_list where the caller knows that of the elements `before` and `now` both hold only
// those at `positions` (ascending) may differ: the same patch, comparing those alone.
template <class E>
json::value diff_list_at(const std::vector<E>& before, const std::vector<E>& now,
                         const std::vector<std::size_t>& positions);
template <class E>
void apply_list(std::vector<E>& list, const json::value& patch);
template <class V>
json::value diff_map(const std::map<std::string, V>& before, const std::map<std::string, V>& now);
template <class V>
void apply_map(std::map<std::string, V>& map, const json::value& patch);
// Null when the two are the same.
template <Patchable R>
json::value diff_record(const R& before, const R& now);
// diff_record with the patch of the part `key` given (null: the part is the same).
template <Patchable R>
json::value diff_record_with(const R& before, const R& now, std::string_view key, json::value part_patch);
template <Patchable R>
void apply_record(R& record, const json::value& patch);

namespace detail {

// The fields of a record that are not parts, compared through their codecs: the
// changed ones go into `out` with their new values.
void diff_plain_fields(const record::Struct& fields, const void* before, const void* now,
                       bool (*is_part)(const void* table, std::string_view key), const void* table,
                       json::object& out);
// Reads one field's new value into the record; false when the record has no such key.
bool apply_plain_field(const record::Struct& fields, void* record, std::string_view key, const json::value& value);

const json::object& patch_object(const json::value& patch, std::string_view what);
std::size_t patch_index(const json::value& value, std::string_view what);

template <class R>
bool table_has_part(const void* table, std::string_view key) {
  return static_cast<const PatchTable<R>*>(table)->find(key) != nullptr;
}

}  // namespace detail

template <auto Member>
auto list_part(std::string_view key) {
  using R = typename record::detail::member_traits<decltype(Member)>::record;
  PatchPart<R> part;
  part.key = key;
  part.diff = [](const R& before, const R& now) { return diff_list(before.*Member, now.*Member); };
  part.apply = [](R& record, const json::value& patch) { apply_list(record.*Member, patch); };
  return part;
}

template <auto Member>
auto map_part(std::string_view key) {
  using R = typename record::detail::member_traits<decltype(Member)>::record;
  PatchPart<R> part;
  part.key = key;
  part.diff = [](const R& before, const R& now) { return diff_map(before.*Member, now.*Member); };
  part.apply = [](R& record, const json::value& patch) { apply_map(record.*Member, patch); };
  return part;
}

namespace detail {

// One list's patch in the making, element by element in ascending positions.
template <class E>
struct ListPatch {
  json::array at;
  json::array edit;
  void compare(const std::vector<E>& before, const std::vector<E>& now, std::size_t i) {
    if (i < before.size() && before[i] == now[i]) return;
    if constexpr (Patchable<E>) {
      if (i < before.size()) {
        edit.push_back(json::array{i, diff_record(before[i], now[i])});
        return;
      }
    }
    at.push_back(json::array{i, record::to_value(now[i])});
  }
  json::value finish(std::size_t before_size, std::size_t now_size) {
    if (at.empty() && edit.empty() && before_size == now_size) return nullptr;
    json::object patch;
    patch["size"] = now_size;
    if (!at.empty()) patch["at"] = std::move(at);
    if (!edit.empty()) patch["edit"] = std::move(edit);
    return patch;
  }
};

}  // namespace detail

template <class E>
json::value diff_list(const std::vector<E>& before, const std::vector<E>& now) {
  detail::ListPatch<E> patch;
  for (std::size_t i = 0; i < now.size(); ++i) patch.compare(before, now, i);
  return patch.finish(before.size(), now.size());
}

template <class E>
json::value diff_list_at(const std::vector<E>& before, const std::vector<E>& now,
                         const std::vector<std::size_t>& positions) {
  detail::ListPatch<E> patch;
  const std::size_t common = std::min(before.size(), now.size());
  for (std::size_t i : positions) {
    if (i < common) patch.compare(before, now, i);
  }
  for (std::size_t i = common; i < now.size(); ++i) patch.compare(before, now, i);
  return patch.finish(before.size(), now.size());
}

template <class E>
void apply_list(std::vector<E>& list, const json::value& patch) {
  const json::object& changes = detail::patch_object(patch, "a list's changes");
  const json::value* size = changes.if_contains("size");
  if (size == nullptr) throw Error("a list's changes give its size");
  const std::size_t old_size = list.size();
  const std::size_t new_size = detail::patch_index(*size, "a list's size");
  // Every element past the old end is set by the patch: a size beyond that is damage,
  // never room to make.
  const json::value* set = changes.if_contains("at");
  const std::size_t set_count = set != nullptr && set->is_array() ? set->get_array().size() : 0;
  if (new_size > old_size && new_size - old_size > set_count) {
    throw Error("a list's changes grow it to " + std::to_string(new_size) + " elements without setting them");
  }
  list.resize(new_size);
  if (const json::value* edits = changes.if_contains("edit")) {
    if constexpr (Patchable<E>) {
      if (!edits->is_array()) throw Error("a list's edits are an array");
      for (const json::value& one : edits->get_array()) {
        if (!one.is_array() || one.get_array().size() != 2) throw Error("an edit is a position and its changes");
        const std::size_t i = detail::patch_index(one.get_array()[0], "an edit's position");
        if (i >= old_size || i >= list.size()) throw Error("an edit names element " + std::to_string(i) + ", which is not there");
        apply_record(list[i], one.get_array()[1]);
      }
    } else {
      throw Error("the elements of this list are not edited, only set");
    }
  }
  if (set != nullptr) {
    if (!set->is_array()) throw Error("a list's elements set are an array");
    for (const json::value& one : set->get_array()) {
      if (!one.is_array() || one.get_array().size() != 2) throw Error("an element set is a position and its value");
      const std::size_t i = detail::patch_index(one.get_array()[0], "an element's position");
      if (i >= list.size()) throw Error("element " + std::to_string(i) + " lies past the list's size");
      list[i] = record::from_value<E>(one.get_array()[1]);
    }
  }
}

template <class V>
json::value diff_map(const std::map<std::string, V>& before, const std::map<std::string, V>& now) {
  json::object set;
  json::array removed;
  for (const auto& [key, value] : now) {
    auto it = before.find(key);
    if (it == before.end() || !(it->second == value)) set[key] = record::to_value(value);
  }
  for (const auto& [key, value] : before) {
    if (!now.contains(key)) removed.push_back(json::value(key));
  }
  if (set.empty() && removed.empty()) return nullptr;
  json::object patch;
  if (!set.empty()) patch["set"] = std::move(set);
  if (!removed.empty()) patch["removed"] = std::move(removed);
  return patch;
}

template <class V>
void apply_map(std::map<std::string, V>& map, const json::value& patch) {
  const json::object& changes = detail::patch_object(patch, "a map's changes");
  if (const json::value* removed = changes.if_contains("removed")) {
    if (!removed->is_array()) throw Error("a map's removed keys are an array");
    for (const json::value& key : removed->get_array()) {
      if (!key.is_string()) throw Error("a removed key is a text");
      map.erase(std::string(key.get_string()));
    }
  }
  if (const json::value* set = changes.if_contains("set")) {
    for (const auto& member : detail::patch_object(*set, "a map's values set")) {
      map[std::string(member.key())] = record::from_value<V>(member.value());
    }
  }
}

template <Patchable R>
json::value diff_record(const R& before, const R& now) {
  return diff_record_with(before, now, {}, nullptr);
}

template <Patchable R>
json::value diff_record_with(const R& before, const R& now, std::string_view key, json::value part_patch) {
  const PatchTable<R>& table = patch_table(record::Tag<R>{});
  json::object out;
  for (const auto& part : table.parts) {
    json::value changed = part.key == key ? std::move(part_patch) : part.diff(before, now);
    if (!changed.is_null()) out[part.key] = std::move(changed);
  }
  detail::diff_plain_fields(describe(record::Tag<R>{}), &before, &now, &detail::table_has_part<R>, &table, out);
  if (out.empty()) return nullptr;
  return out;
}

template <Patchable R>
void apply_record(R& record, const json::value& patch) {
  const PatchTable<R>& table = patch_table(record::Tag<R>{});
  const record::Struct& fields = describe(record::Tag<R>{});
  for (const auto& member : detail::patch_object(patch, "a record's changes")) {
    if (const PatchPart<R>* part = table.find(member.key())) {
      part->apply(record, member.value());
    } else {
      detail::apply_plain_field(fields, &record, member.key(), member.value());
    }
  }
}

}  // namespace zenip::server::persist
