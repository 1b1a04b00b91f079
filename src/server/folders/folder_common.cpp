// What the folder steps share: naming a folder, free names, zenip.toml read as text
// and its `[[sections]]` entries, putting a written file back, favourites following.
#include <fmt/format.h>
#include <sys/stat.h>

#include <algorithm>

#include "book/book_file_edit.hpp"
#include "book/book_paths.hpp"
#include "book/book_walk.hpp"
#include "config/toml.hpp"
#include "core/env.hpp"
#include "core/error.hpp"
#include "core/fs.hpp"
#include "core/fs_ops.hpp"
#include "core/text.hpp"
#include "model/events/event.hpp"
#include "render/page_paths.hpp"
#include "server/folders/folders.hpp"
#include "server/pages/page_order.hpp"
#include "server/state/commit.hpp"
#include "server/state/saver.hpp"
#include "server/state/server_state.hpp"

namespace zenip::server::folders {
namespace {

namespace stdfs = std::filesystem;

// The `[[sections]]` entries in file order, each with its position among them.
template <class Visit>
void for_each_section(std::string_view text, Visit&& visit) {
  // Text that does not parse, or has no `sections` array, visits nothing, so callers see it as
  // holding no entries. A visitor returns false to stop the walk.
  auto parsed = toml::parse(text);
  if (!parsed) return;
  const auto* sections = parsed->find("sections");
  if (sections == nullptr || sections->kind() != toml::Kind::array) return;
  std::size_t n = 0;
  for (const auto& table : sections->as_array()) {
    if (table.kind() == toml::Kind::table) {
      const auto* id = table.find("id");
      if (id != nullptr && id->kind() == toml::Kind::string && !visit(n, id->as_string(), table)) return;
    }
    // Entries that are no table or lack a string `id` are not visited but still count, so n stays
    // the position that the book file edits take.
    ++n;
  }
}

}  // namespace

// The result is a view into the caller's text and lives no longer than it. `//guide/api/` gives
// `guide/api`, and text of slashes alone gives an empty view.
std::string_view trim_folder_slashes(std::string_view text) {
  while (text.starts_with('/')) text.remove_prefix(1);
  while (text.ends_with('/')) text.remove_suffix(1);
  return text;
}

// Ids are compared without outer slashes, so `/guide/` finds `guide`. The entry is returned by
// value and does not depend on the book afterwards.
model::SectionEntry find_book_folder(const book::Book& book, std::string_view text) {
  const auto key = trim_folder_slashes(text);
  for (const auto& section : book.outline.sections) {
    if (section.id == key) return section;
  }
  throw Error(fmt::format("the book has no folder `{}`", key));
}

// Either the entry's `id` or its `folder` may match. The list is read from its end, so when
// several entries match, the last one wins.
model::ArchivedFolder find_archived_folder(const book::Book& book, std::string_view name) {
  const auto key = trim_folder_slashes(name);
  const auto& list = book.outline.archived_folders;
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    if (it->id == key || it->folder == key) return *it;
  }
  throw Error(fmt::format("the archive holds no folder `{}`", key));
}

std::string folder_key_of(const stdfs::path& dir, const stdfs::path& root) {
  return render::relative_slash_path(dir, root);
}

std::string title_from_name(std::string_view name) { return book::page_title_from_file_name(name); }

// lstat looks at the name itself and does not follow a link, so a symlink whose target is gone
// still counts as taking its name.
bool exists_at(const stdfs::path& path) {
  struct stat status {};
  return os::lstat(path.c_str(), &status) == 0;
}

// With `guide` and `guide-2` taken, this gives `guide-3`. A name the book excludes is passed over
// just like a taken one. Nothing is created here, so the name is only free at the moment of the
// check.
stdfs::path free_folder_path(const stdfs::path& root, const stdfs::path& parent, std::string_view name) {
  auto usable = [&](const stdfs::path& path) { return !exists_at(path) && !book::is_excluded_from_book(root, path); };
  stdfs::path path = parent / std::string(name);
  for (int n = 2; !usable(path); ++n) path = parent / fmt::format("{}-{}", name, n);
  return path;
}

// A missing file leaves `text` empty as an optional, which differs from a file with no content:
// undo records need to know whether there was a file before.
BookToml read_book_toml(const stdfs::path& root) {
  BookToml toml{root / book::book_file_name, std::nullopt};
  toml.text = with_context(fmt::format("reading {}", toml.path.string()), [&] {
    auto text = fs::read_file_if_exists(toml.path);
    if (text && !text::is_valid_utf8(*text)) throw Error("stream did not contain valid UTF-8");
    return text;
  });
  return toml;
}

// Works only while the file still holds exactly what the step wrote (`after`). If it was edited
// since, is gone or cannot be read, it is left as it is, so later work is not overwritten.
void revert_file_change(const pages::FileRecord& change) {
  std::optional<std::string> now;
  try {
    now = fs::read_file_if_exists(change.path);
  } catch (const Error&) {
    return;
  }
  if (!now || *now != change.after) return;
  // No `before` means the step made the file, so putting it back means removing it.
  if (!change.before) {
    std::error_code error;
    // A false return without an error code is not treated as a failure.
    if (!fs::remove(change.path, error) && error)
      throw Error(fmt::format("cannot remove {}: {}", change.path.string(), error.message()));
    return;
  }
  if (*change.before == *now) return;
  write_atomically(change.path, *change.before);
}

// A folder's favourite is its key with a slash at the end, so one prefix test covers the folder
// and what lies below it, but not `guide-old/` when `guide` moves. From `a/b` to `c/b`, `a/b/x`
// becomes `c/b/x`. Without a new key these favourites are dropped.
void move_folder_favorites(ServerState& state, std::string_view document_id, std::string_view old_key,
                           const std::optional<std::string>& new_key) {
  const std::string prefix = std::string(old_key) + "/";
  auto names_folder = [&](const Store& store) {
    return std::any_of(store.documents.begin(), store.documents.end(), [&](const model::Document& document) {
      return document.id == document_id &&
             std::any_of(document.favorites.begin(), document.favorites.end(),
                         [&](const std::string& favorite) { return favorite.starts_with(prefix); });
    });
  };
  // Nothing to follow: nothing is committed, and the store is not saved.
  if (!names_folder(*state.lock_store())) return;
  // The lock taken for the check above ended with that statement, so the document and its
  // favourites are looked up again inside the commit.
  commit_state_events(state, [&](Store& store, ChangeList& changes) {
    auto found = std::find_if(store.documents.begin(), store.documents.end(),
                              [&](const model::Document& document) { return document.id == document_id; });
    if (found == store.documents.end()) return;
    auto& favorites = found->favorites;
    if (std::none_of(favorites.begin(), favorites.end(), [&](const auto& f) { return f.starts_with(prefix); })) return;
    std::vector<std::string> next;
    for (const auto& favorite : favorites) {
      std::string entry = favorite;
      if (favorite.starts_with(prefix)) {
        if (!new_key) continue;
        entry = *new_key + "/" + favorite.substr(prefix.size());
      }
      // A rewritten entry may equal one already listed; only the first of the two stays, and the
      // order of the rest is kept.
      if (std::find(next.begin(), next.end(), entry) == next.end()) next.push_back(std::move(entry));
    }
    favorites = std::move(next);
    changes.push(found->session_id, found->id, model::DocumentChanged{*found});
  });
}

// The first entry with this id decides. If its title is missing or not a string, the answer is
// none, even when a later entry has the same id.
std::optional<std::string> section_title_in_book_file(std::string_view text, std::string_view key) {
  std::optional<std::string> title;
  for_each_section(text, [&](std::size_t, const std::string& id, const toml::Value& table) {
    if (id != key) return true;
    const auto* value = table.find("title");
    if (value != nullptr && value->kind() == toml::Kind::string) title = value->as_string();
    return false;
  });
  return title;
}

std::string remove_folder_sections(std::string_view text, std::string_view key) {
  const std::string prefix = std::string(key) + "/";
  std::string working(text);
  // Each removal shifts the entries after it, so the text is parsed again every round. For key `a`
  // and ids `a`, `b`, `a/c`, position 0 goes first; `a/c` then stands at 1, no longer at 2.
  while (true) {
    std::optional<std::size_t> found;
    for_each_section(working, [&](std::size_t n, const std::string& id, const toml::Value&) {
      if (id == key || id.starts_with(prefix)) found = n;
      return !found;
    });
    if (!found) return working;
    auto removed = book::remove_book_toml_entry(working, "[[sections]]", *found);
    if (!removed) throw Error(removed.error());
    working = std::move(*removed);
  }
}

// With an order, it is written to the folder's entry. Without one, the edit is given no value for
// `order`, and a text that has no entry for the folder comes back unchanged.
std::string restore_section_order(std::string_view text, std::string_view key, std::optional<std::int64_t> order) {
  if (order) return pages::write_book_sections(text, key, "order", std::to_string(*order));
  std::optional<std::size_t> entry;
  for_each_section(text, [&](std::size_t n, const std::string& id, const toml::Value&) {
    if (id == key) entry = n;
    return !entry;
  });
  if (!entry) return std::string(text);
  auto edited = book::edit_book_toml_entry(text, "[[sections]]", *entry, "order", std::nullopt);
  if (!edited) throw Error(edited.error());
  return *edited;
}

}  // namespace zenip::server::folders
