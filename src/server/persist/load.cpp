/*
 * Turns the bytes of state.json into a Store, trying the cheapest reading first: straight from the
 * mapped bytes, then through a parsed tree converted in place if its layout is old, then through
 * that same tree with the unreadable values taken out. A later reading runs only when the one
 * before it gave nothing or threw. The file is written anew only after a conversion or a
 * compaction, and the caller's StateFile then describes the new bytes instead of those read.
 */
#include "server/persist/load.hpp"

#include "server/persist/journal_file.hpp"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/error.hpp"
#include "core/fs.hpp"
#include "core/mapped_file.hpp"
#include "core/fs_ops.hpp"
#include "core/json.hpp"
#include "core/log.hpp"
#include "server/persist/conversations.hpp"
#include "server/persist/file.hpp"
#include "server/persist/layout.hpp"
#include "server/persist/newer.hpp"
#include "server/persist/upgrades.hpp"

namespace zenip::server::persist {

namespace {

constexpr std::string_view store_target = "zenip::server::store";

// A missing mark, one that is no boolean and a root that is no object all count as not set.
bool mark_set(const json::value& root, std::string_view key) {
  const auto* object = root.if_object();
  if (object == nullptr) return false;
  auto it = object->find(key);
  return it != object->end() && it->value().is_bool() && it->value().get_bool();
}

const json::array* member_array(const json::value& root, std::string_view key) {
  const auto* object = root.if_object();
  if (object == nullptr) return nullptr;
  auto it = object->find(key);
  return it == object->end() ? nullptr : it->value().if_array();
}

// The text is copied, so it does not depend on the tree, which the conversion edits later. A
// missing member and one of another type look alike to the caller.
std::optional<std::string> text_member(const json::value& value, std::string_view key) {
  const auto* object = value.if_object();
  if (object == nullptr) return std::nullopt;
  auto it = object->find(key);
  if (it == object->end() || !it->value().is_string()) return std::nullopt;
  return std::string(it->value().get_string());
}

// Document id to the file name of a document that is no book.
std::map<std::string, std::string> document_file_names(const json::value& root) {
  std::map<std::string, std::string> names;
  const json::array* documents = member_array(root, "documents");
  if (documents == nullptr) return names;
  for (const json::value& document : *documents) {
    // A document without a format compares unequal to "book" and so keeps its name.
    if (text_member(document, "format") == std::optional<std::string>("book")) continue;
    auto id = text_member(document, "id");
    auto path = text_member(document, "path");
    if (!id || !path) continue;
    std::filesystem::path p(*path);
    std::string name = p.filename().string();
    // "/a/notes.md" gives "notes.md"; a path ending in a slash has an empty file name and is kept
    // whole. Of two documents with one id, the later names it.
    names.insert_or_assign(*id, name.empty() ? *path : name);
  }
  return names;
}

// Nothing for no id, an id no document has, or the id of a book, which the map leaves out.
std::optional<std::string> name_of(const std::map<std::string, std::string>& names,
                                   const std::optional<std::string>& id) {
  if (!id) return std::nullopt;
  auto it = names.find(*id);
  if (it == names.end()) return std::nullopt;
  return it->second;
}

void convert_old_layout(json::value& root) {
  // Gathered in full, as copies, before the loops below change the tree.
  auto names = document_file_names(root);
  auto* object = root.if_object();
  if (object == nullptr) return;
  if (auto it = object->find("comments"); it != object->end() && it->value().is_array()) {
    for (json::value& comment : it->value().as_array()) {
      read_old_thread(comment, name_of(names, text_member(comment, "document_id")));
    }
  }
  if (auto it = object->find("events"); it != object->end() && it->value().is_array()) {
    for (json::value& event : it->value().as_array()) {
      // as_object() would throw on an element of another kind; such an element stays as it is. An
      // event without a comment is still migrated, with no name.
      if (!event.is_object()) continue;
      std::optional<std::string> name;
      if (auto c = event.as_object().find("comment"); c != event.as_object().end()) {
        name = name_of(names, text_member(c->value(), "document_id"));
      }
      migrate_old_conversations(event, name);
    }
  }
}

// `root` loses the unreadable values in place and may already be converted, so the copy is made
// from `bytes`. When even this reading fails, it throws before any copy is written.
Store read_around_newer_values(const std::filesystem::path& path, std::string_view bytes, json::value& root) {
  std::vector<Dropped> dropped;
  auto store = read_store_tolerantly(root, dropped);
  if (!store) throw Error("parsing " + path.string() + ": " + store.error());
  // Each copy holds values only the newer version can read: none is ever replaced.
  std::filesystem::path newer = write_new_backup(path, ".newer", bytes);
  log::warn(store_target,
            "{} holds {} values this zenip does not know, it reads it without them and kept the file as {}",
            path.string(), dropped.size(), newer.string());
  for (const Dropped& d : dropped) log::warn(store_target, "left out {}: {}", d.path, d.message);
  return std::move(*store);
}

}  // namespace

Store load_store(const std::filesystem::path& path, StateFile* file, HashTaken when) {
  std::optional<fs::MappedFile> opened = fs::MappedFile::open_if_exists(path);
  // Cleared before the early return, so a missing file leaves neither a hash nor bytes from an
  // earlier use.
  if (file != nullptr) *file = {};
  if (!opened) return Store{};
  const auto mapped = std::make_shared<const fs::MappedFile>(std::move(*opened));
  const std::string_view bytes = mapped->bytes();
  // The bytes as read stay mapped for as long as a hash may be taken from them.
  auto keep_bytes = [&] {
    if (file != nullptr && when == HashTaken::later) file->bytes = mapped;
  };

  // The common case, a file this version wrote, is read without building its tree;
  // its hash, when taken now, is taken beside the reading, on a thread of its own.
  std::optional<Store> current;
  {
    // The end of this block joins the thread, also when the reading throws, so the hash is
    // complete before anything below uses or replaces it.
    std::jthread hashing;
    if (file != nullptr && when == HashTaken::beside_the_reading) {
      hashing = std::jthread([&] { file->hash = state_hash(bytes); });
    }
    current = read_current_layout(bytes);
  }
  if (current) {
    apply_load_upgrades(*current);
    keep_bytes();
    return std::move(*current);
  }

  json::value root = with_context("parsing " + path.string(), [&] { return json::parse(bytes); });
  // The marks are judged apart: a file with `conversations` true and no `compact_log` skips the
  // conversion and is only compacted.
  const bool in_conversations = mark_set(root, "conversations");
  const bool needs_compaction = !mark_set(root, "compact_log");

  bool migrated = false;
  if (!in_conversations) {
    // Written before the tree is touched: a conversion that throws leaves state.json as it was,
    // with this copy beside it.
    write_backup(backup_path(path, ".pre-m16"), bytes);
    with_context("converting the threads of " + path.string(), [&] { convert_old_layout(root); });
    migrated = true;
  }

  Store store;
  // The plain reading leaves the tree unchanged, so the tolerant one can start from the same tree.
  try {
    store = read_store(root);
  } catch (const Error&) {
    store = read_around_newer_values(path, bytes, root);
  }

  apply_load_upgrades(store);

  if (needs_compaction) {
    std::filesystem::path pre_compact = backup_path(path, ".pre-compact");
    // After a conversion, the .pre-m16 copy already holds these bytes. An existing .pre-compact
    // copy is left alone.
    if (!migrated && !fs::exists(pre_compact)) write_backup(pre_compact, bytes);
    compact_store(store);
  }
  // Reached with both marks set when only the direct reading gave up, as on a repeated key. The
  // file on disk stays as read, so its hash or kept bytes still hold.
  if (!needs_compaction && !migrated) {
    keep_bytes();
    return store;
  }
  // Without the mark, the next start would convert the converted threads again.
  if (migrated) store.conversations = true;
  const std::string written = write_store(store);
  write_file_atomically(path, written);
  // Replaces any hash of the old bytes, and only once the write has succeeded. It is taken at once
  // even for HashTaken::later, as the mapped bytes are no longer the file's.
  if (file != nullptr) *file = StateFile{state_hash(written), nullptr};
  return store;
}

}  // namespace zenip::server::persist
