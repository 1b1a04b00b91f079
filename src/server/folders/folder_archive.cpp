// A folder leaving the page list and coming back: `folder.archive` (with its pages, into
// a stamp folder of the archive), `folder.delete` (an empty folder, to the Trash),
// `folder.restore` (out of the archive, under a free name when its own is taken) and
// `folder.delete_archived` (an archived folder to the Trash, `page.undelete` takes it
// back).
#include <fmt/format.h>
#include <sys/stat.h>

#include <mutex>

#include "book/archive_folders.hpp"
#include "book/book_folders.hpp"
#include "book/book_walk.hpp"
#include "book/link_move.hpp"
#include "book/new_page.hpp"
#include "core/env.hpp"
#include "core/error.hpp"
#include "core/trash.hpp"
#include "model/events/event.hpp"
#include "render/page_paths.hpp"
#include "server/documents/book_file_writes.hpp"
#include "server/documents/file_changes.hpp"
#include "server/documents/filing.hpp"
#include "server/documents/own_writes.hpp"
#include "server/documents/page_rendering.hpp"
#include "server/features.hpp"
#include "server/folders/folder_moves.hpp"
#include "server/folders/folder_undo.hpp"
#include "server/folders/folders.hpp"
#include "server/pages/page_files.hpp"
#include "server/pages/page_order.hpp"
#include "server/pages/undo_tables.hpp"
#include "server/state/clock.hpp"
#include "server/state/commit.hpp"
#include "server/state/saver.hpp"
#include "server/state/server_state.hpp"
#include "settings/edit.hpp"

namespace zenip::server::folders {
namespace {

namespace stdfs = std::filesystem;

// Nothing means the file could not be read, which is not the same as empty text: the delete
// handler then leaves zenip.toml alone, while carry_sections_entry starts from an empty text.
std::optional<std::string> readable_book_toml(const stdfs::path& root) {
  try {
    return read_book_toml(root).text;
  } catch (const Error&) {
    return std::nullopt;
  }
}

// Links of the restored pages that named the folder's former place name its new one.
void repoint_restored_folder(ServerState& state, const std::vector<pages::PageFileMove>& moves,
                             const stdfs::path& former, const stdfs::path& to) {
  // Keeps a path's place below the folder: with `former` at guides and `to` at manuals,
  // guides/a/b.md becomes manuals/a/b.md. A path outside `former` gives nothing.
  const book::MovedFiles lookup = [&](const stdfs::path& path) -> std::optional<stdfs::path> {
    if (!book::path_within(path, former)) return std::nullopt;
    return to / path.lexically_normal().lexically_relative(former.lexically_normal());
  };
  for (const auto& move : moves) {
    const auto text = read_utf8_file(move.to);
    // A page that cannot be read as UTF-8 is passed over; it keeps its links and does not stop the
    // others.
    if (!text) continue;
    const auto folder = move.to.parent_path();
    const auto rewritten = book::rewrite_links_for_move(*text, folder, folder, lookup);
    if (rewritten.changed != 0 && rewritten.text != *text) write_book_file_merged(state, move.to, *text, rewritten.text);
  }
}

// The former key's title and order go to the new key's `[[sections]]` entry.
void carry_sections_entry(const stdfs::path& root, const std::string& former_key, const std::string& new_key) {
  // Both values are looked up in the text as read and set in the growing copy, so the file is
  // written at most once and not at all when the former key had neither. The former key's own
  // entry is not removed here.
  const auto path = root / book::book_file_name;
  const std::string read = readable_book_toml(root).value_or("");
  std::string text = read;
  if (auto title = section_title_in_book_file(read, former_key))
    text = pages::write_book_sections(text, new_key, "title", settings::toml_quote(*title));
  if (auto order = book::section_order_in_book_file(read, former_key))
    text = pages::write_book_sections(text, new_key, "order", std::to_string(*order));
  if (text != read) write_atomically(path, text);
}

model::FolderResult folder_result(std::string key, std::string title, std::size_t pages, std::size_t threads) {
  model::FolderResult result;
  result.folder = std::move(key);
  result.title = std::move(title);
  result.pages = pages;
  result.threads = threads;
  return result;
}

}  // namespace

// Moves a folder with its pages into a stamp folder of the archive, then records the event and the
// undo step. Folders filled by a rule and empty ones are refused before anything is touched. The
// result names the folder by its key in the archive, not by the one it was asked for.
model::FolderResult handle_folder_archive(ServerState& state, const model::FolderTargetParams& params) {
  auto [document, book] = document_with_book(state, params.document);
  const auto& root = book->outline.root;
  const auto folder = find_book_folder(*book, params.folder);
  if (folder.filled_by)
    throw Error(fmt::format("{} fills by {}: archive its pages one by one", folder.title, *folder.filled_by));
  if (folder.pages == 0) throw Error(fmt::format("{} holds no pages: delete it instead", folder.title));
  const auto from = root / folder.id;
  // The whole id is kept below the stamp folder, so guides/setup lands at guides/setup inside it
  // and its former place can be read from the path.
  const auto to = book::archive_file_name(root, book::archive_stamp(server_now().seconds)) / folder.id;
  MovedFolder moved;
  {
    std::lock_guard moving(page_tree_lock(state));
    moved = move_folder_with_pages(state, document, *book, from, to, folder.id);
  }
  // The event carries the pages' paths from before the move, hence `move.from`.
  std::vector<std::string> keys;
  for (const auto& move : moved.moves) keys.push_back(render::page_path_of_file(move.from, root));
  commit_state_events(state, [&](Store&, ChangeList& changes) {
    changes.push(document.session_id, document.id, model::FolderArchived{folder.id, to, keys});
  });
  auto result = folder_result(folder_key_of(to, root), folder.title, moved.moves.size(), moved.threads);
  result.undo = pages::keep_move_undo(state, document.id, pages::FolderArchivedStep{document.id, to, from});
  // Rethrown last: a move that failed partway has still moved some files, and those need their
  // event and undo step recorded first.
  if (moved.failure) std::rethrow_exception(moved.failure);
  return result;
}

// Sends a folder without pages to the Trash and drops its entries from zenip.toml, keeping what is
// needed to undo both. The favorites are touched only once the folder has gone, so a failure
// before that leaves them as they were.
model::FolderResult handle_folder_delete(ServerState& state, const model::FolderTargetParams& params) {
  auto [document, book] = document_with_book(state, params.document);
  const auto& root = book->outline.root;
  const auto folder = find_book_folder(*book, params.folder);
  if (folder.pages != 0) throw Error(fmt::format("{} holds {} pages: archive it instead", folder.title, folder.pages));
  const auto path = root / book::book_file_name;
  const auto before = readable_book_toml(root);
  const std::string after = before ? remove_folder_sections(*before, folder.id) : std::string();
  // zenip.toml first: a write that fails leaves the folder where it is. A folder that
  // cannot go to the Trash gets its entries back.
  const bool writes = before && after != *before;
  if (writes) write_atomically(path, after);
  const auto dir = root / folder.id;
  stdfs::path trashed;
  try {
    trashed = fs::move_to_trash(state.features().trash_names, dir);
  } catch (...) {
    if (writes) write_atomically(path, *before);
    throw;
  }
  move_folder_favorites(state, document.id, folder.id, std::nullopt);
  auto result = folder_result(folder.id, folder.title, 0, 0);
  // Holds the text the file has now and the one it had before; they are the same when nothing was
  // written.
  const pages::FileRecord record{path, writes ? after : before.value_or(""), before};
  result.undo = pages::keep_move_undo(state, document.id, pages::FolderDeletedStep{document.id, trashed, dir, record});
  return result;
}

// Moves an archived folder back to its former place, or to a free name beside it when something is
// there already. Only in the second case do links and the sections entry need to follow, since the
// former key no longer names this folder.
model::FolderResult handle_folder_restore(ServerState& state, const model::FolderTargetParams& params) {
  auto [document, book] = document_with_book(state, params.document);
  const auto& root = book->outline.root;
  const auto archived = find_archived_folder(*book, params.folder);
  const auto from = root / archived.id;
  const auto former = root / archived.folder;
  auto to = former;
  if (exists_at(former)) {
    const auto slash = archived.folder.rfind('/');
    // Only the last part gets a free name: for guides/setup that is "setup", and the folder above
    // stays guides.
    const std::string name = slash == std::string::npos ? archived.folder : archived.folder.substr(slash + 1);
    to = free_folder_path(root, former.parent_path(), name);
  }
  MovedFolder moved;
  const auto new_key = folder_key_of(to, root);
  {
    std::lock_guard moving(page_tree_lock(state));
    moved = move_folder_with_pages(state, document, *book, from, to, std::nullopt);
    // Done under the same lock as the move, and skipped after a failed move, whose pages may not
    // all be at `to`.
    if (!moved.failure && to.lexically_normal() != former.lexically_normal()) {
      try {
        repoint_restored_folder(state, moved.moves, former, to);
        carry_sections_entry(root, archived.folder, new_key);
      } catch (...) {
        // Kept like a failure of the move itself and thrown once the lock is released. The folder
        // stays at its new place.
        moved.failure = std::current_exception();
      }
    }
  }
  if (moved.failure) std::rethrow_exception(moved.failure);
  // `book` was read before the move and knows nothing of the new key, so the book is fetched
  // again. The archived title stands in when no section has that key.
  auto [fresh, reloaded] = document_with_book(state, document.id);
  std::string title = archived.title;
  for (const auto& section : reloaded->outline.sections) {
    if (section.id == new_key) title = section.title;
  }
  return folder_result(new_key, title, moved.moves.size(), moved.threads);
}

// Sends an archived folder to the Trash, together with its stamp folder's marker file if there is
// one, and records files and comment threads in one undo entry. Page list, stamp folder and
// own-write keys are worked out while the folder is still in place.
model::FolderResult handle_folder_delete_archived(ServerState& state, const model::FolderTargetParams& params) {
  auto [document, book] = document_with_book(state, params.document);
  const auto& root = book->outline.root;
  const auto archived = find_archived_folder(*book, params.folder);
  const auto dir = root / archived.id;
  std::vector<const book::Page*> pages;
  for (const auto& page : book->outline.archived) {
    // The slash keeps a neighbour out: for an id ending in "guides", a page below "guides-old"
    // does not match.
    if (page.id.starts_with(archived.id + "/")) pages.push_back(&page);
  }
  const auto stamp = stamp_folder_of(dir, root);
  std::vector<stdfs::path> own_keys;
  for (const auto* page : pages) own_keys.push_back(own_file_key(page->path));
  std::vector<pages::TrashedFile> trashed{{fs::move_to_trash(state.features().trash_names, dir), dir}};
  move_folder_favorites(state, document.id, archived.id, std::nullopt);
  if (stamp) {
    const auto marker = *stamp / std::string(book::folder_marker_name);
    struct stat status {};
    // lstat does not follow a symbolic link, so only a marker that is itself a regular file is
    // taken; a missing one is passed over.
    if (os::lstat(marker.c_str(), &status) == 0 && S_ISREG(status.st_mode)) {
      trashed.push_back({fs::move_to_trash(state.features().trash_names, marker), marker});
      // Runs after the marker has left, as a marker still there would keep its folder from being
      // empty.
      book::prune_archive_folders(marker, root);
    }
  }
  // Each page is recorded as gone by the server's own hand, with no content, under the key taken
  // before the move.
  for (const auto& key : own_keys) record_own_file_change(state.features().own_writes, key, std::nullopt);
  std::vector<std::string> keys;
  for (const auto* page : pages) keys.push_back(page->id);
  // The threads leave the pages here and go into the undo entry below, so that it holds them along
  // with the trashed files.
  auto threads = pages::take_threads_on_pages(state, document.id, keys);
  auto result = folder_result(archived.id, archived.title, pages.size(), threads.size());
  result.undo = pages::record_page_undo(state, document.id, std::move(trashed), std::move(threads));
  return result;
}

}  // namespace zenip::server::folders
