/*
 * Moves a folder's directory together with its pages and carries the server's records along. Both
 * movers follow one path: check the two places, work out old and new page paths while the old tree
 * still stands, construct a RecordedMove, move the directory, then let favourites and other state
 * follow. Exceptions before or during the directory move reach the caller directly, while those
 * from steps wrapped in after_move are kept in the result. Only relocate_folder has links and the
 * book file rewritten, and its events are sent by a separate call to commit_folder_move.
 */
#include "server/folders/folder_moves.hpp"

#include <fmt/format.h>
#include <sys/stat.h>

#include "book/archive_folders.hpp"
#include "book/book_file_edit.hpp"
#include "book/book_folders.hpp"
#include "book/book_walk.hpp"
#include "book/markdown_files.hpp"
#include "book/new_page.hpp"
#include "core/env.hpp"
#include "core/error.hpp"
#include "core/fs.hpp"
#include "core/fs_ops.hpp"
#include "core/move_path.hpp"
#include "model/events/event.hpp"
#include "render/page_paths.hpp"
#include "server/documents/book_places.hpp"
#include "server/documents/filing.hpp"
#include "server/documents/own_writes.hpp"
#include "server/documents/recorded_move.hpp"
#include "server/features.hpp"
#include "server/folders/folders.hpp"
#include "server/pages/page_moves.hpp"
#include "server/pages/sub_pages.hpp"
#include "server/state/commit.hpp"
#include "server/state/saver.hpp"
#include "server/state/server_state.hpp"

namespace zenip::server::folders {
namespace {

namespace stdfs = std::filesystem;
using pages::PageFileMove;

// A failing stat, as for a missing path, also gives false, so relocate_folder reports it as "is no
// folder" too.
bool is_folder_on_disk(const stdfs::path& path) {
  struct stat status {};
  return os::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// Below `dir` (or `dir` itself), compared name by name.
bool lies_in(const stdfs::path& path, const stdfs::path& dir) { return book::path_within(path, dir); }

// Swaps the leading directory and keeps the rest: with from /b/guide and to /b/docs/guide,
// /b/guide/a/x.md gives a/x.md and then /b/docs/guide/a/x.md. The path must lie in `from`, or the
// relative part would climb with "..".
stdfs::path moved_place(const stdfs::path& path, const stdfs::path& from, const stdfs::path& to) {
  return to / path.lexically_normal().lexically_relative(from.lexically_normal());
}

// Runs a step after the directory moved; keeps the first failure.
template <class Step>
void after_move(std::exception_ptr& failure, Step&& step) {
  // Catching everything lets the later steps run although an earlier one failed; their own
  // failures are dropped once one is held.
  try {
    step();
  } catch (...) {
    if (!failure) failure = std::current_exception();
  }
}

// The server's own-writes table follows the files of a moved folder; the folder's key
// is taken before the move, while it can still be resolved.
void follow_own_writes(ServerState& state, const stdfs::path& old_key, const stdfs::path& new_dir) {
  record_own_folder_move(state.features().own_writes, old_key, own_file_key(new_dir));
}

// Makes the stamp folder when needed and writes the marker text with a line end. A failed write
// can leave the new stamp folder behind, which is why the caller calls remove_marker then.
void write_marker(const stdfs::path& stamp, const std::string& marker) {
  const auto file = stamp / std::string(book::folder_marker_name);
  std::error_code error;
  fs::create_directories(stamp, error);
  if (error) throw Error(fmt::format("cannot make {}: {}", stamp.string(), error.message()));
  try {
    write_atomically(file, marker + "\n");
  } catch (const Error& failure) {
    throw Error(fmt::format("cannot write {}", file.string()), failure);
  }
}

// A failed removal is ignored, since this also runs while another exception is being handled and
// must not replace it with its own. Pruning comes second, because the marker would keep its folder
// from being empty.
void remove_marker(const stdfs::path& stamp, const stdfs::path& root) {
  const auto file = stamp / std::string(book::folder_marker_name);
  std::error_code error;
  fs::remove(file, error);
  book::prune_archive_folders(file, root);
}

// Which pages can hold a link a folder move changes. A page outside the folder reaches
// into it only by spelling the folder's name; a page inside it, which moves with
// everything near it, changes only links that climb out with "..". Either may hide
// the name or the steps in percent-encoding.
pages::LinkHint folder_link_hint(std::string name) {
  // The name is captured by value because the hint outlives this call. For the name "guide", a
  // page that stayed and holds "../guide/a.md" matches; a moved page holding just "b.md" has
  // neither ".." nor "%" and is passed over.
  return [name = std::move(name)](std::string_view text, bool page_moved) {
    if (text.find('%') != std::string_view::npos) return true;
    return text.find(page_moved ? std::string_view("..") : std::string_view(name)) != std::string_view::npos;
  };
}

}  // namespace

// Keeps the first name below the archive folder: <archive>/s1/guide/a.md gives <archive>/s1. The
// archive folder itself has the relative path "." and so no stamp folder.
std::optional<stdfs::path> stamp_folder_of(const stdfs::path& path, const stdfs::path& root) {
  const auto archive = root / std::string(book::archive_folder_name);
  if (!lies_in(path, archive)) return std::nullopt;
  const auto below = path.lexically_normal().lexically_relative(archive.lexically_normal());
  if (below.empty() || *below.begin() == ".") return std::nullopt;
  return archive / *below.begin();
}

Relocated relocate_folder(ServerState& state, const model::Document& document, const book::Book& book,
                          const stdfs::path& old_dir, const stdfs::path& new_dir) {
  const auto& root = book.outline.root;
  if (!is_folder_on_disk(old_dir)) throw Error(fmt::format("{} is no folder", old_dir.string()));
  // lies_in also holds for equal paths, so a move onto the folder's own place ends here and not at
  // "exists already".
  if (lies_in(new_dir, old_dir)) throw Error("a folder cannot go into itself");
  // The results are dropped; the two calls are made for the failure they raise when a path is not
  // in the book.
  real_place_in_book(root, old_dir);
  real_place_in_book(root, new_dir);
  const auto new_key = folder_key_of(new_dir, root);
  if (exists_at(new_dir)) throw Error(fmt::format("{} exists already", new_key));
  const auto old_key = folder_key_of(old_dir, root);
  Relocated relocated;
  // The list takes its order from the book's outline and must be built from the old paths, which
  // are the ones the outline holds.
  for (const auto& page : book.outline.pages) {
    if (lies_in(page.path, old_dir)) relocated.moves.push_back({page.path, moved_place(page.path, old_dir, new_dir)});
  }
  std::string toml_before;
  try {
    toml_before = read_book_toml(root).text.value_or("");
  } catch (const Error&) {
    toml_before.clear();  // an unreadable book file is left alone
  }
  // The new text is worked out before the directory moves, so a failure to rewrite it still leaves
  // everything in place. Empty text skips the rewrite and stays equal to itself, so nothing is
  // written later.
  std::vector<book::TomlPathChange> changes;
  const std::string toml_after = toml_before.empty()
                                     ? toml_before
                                     : book::rewrite_book_toml_folder_paths(toml_before, old_key, new_key, changes);
  const auto own_key = own_file_key(old_dir);
  RecordedMove recorded(state, document.id, {{old_dir, new_dir, pages::moved_page_keys(relocated.moves, root)}});
  fs::move_path(old_dir, new_dir);
  follow_own_writes(state, own_key, new_dir);
  // Captures by reference, so it is valid only during this call. A path outside the folder gives
  // none, meaning it did not move.
  const book::MovedFiles lookup = [&](const stdfs::path& path) -> std::optional<stdfs::path> {
    if (!lies_in(path, old_dir)) return std::nullopt;
    return moved_place(path, old_dir, new_dir);
  };
  auto& failure = relocated.failure;
  after_move(failure, [&] {
    // The lookup moves whatever lies in the folder, pictures and other files too.
    const std::vector<stdfs::path> places{old_dir};
    const auto followed = pages::follow_moved_pages(state, document, book, relocated.moves, lookup, true,
                                                    folder_link_hint(old_dir.filename().string()), &places);
    relocated.links = followed.links_outside;
    relocated.threads = followed.counts.threads;
  });
  after_move(failure, [&] {
    if (toml_after != toml_before) write_atomically(root / book::book_file_name, toml_after);
  });
  book::remove_gitkeep_files(root, new_dir);
  after_move(failure, [&] { move_folder_favorites(state, document.id, old_key, new_key); });
  return relocated;
}

// The caller passes the moves that relocate_folder returned and the book as loaded before it,
// because titles are looked up by each page's old key. A page not found there is announced with an
// empty title.
void commit_folder_move(ServerState& state, const model::Document& document, const book::Book& book,
                        const stdfs::path& old_dir, const stdfs::path& new_dir, const std::vector<PageFileMove>& moves) {
  const auto& root = book.outline.root;
  const auto old_key = folder_key_of(old_dir, root);
  const auto new_key = folder_key_of(new_dir, root);
  // Page and folder events go into one change list, with the folder's event last. The title is
  // passed twice since a move changes the page's key and not its title.
  commit_state_events(state, [&](Store&, ChangeList& changes) {
    for (const auto& move : moves) {
      const auto previous = render::page_path_of_file(move.from, root);
      const auto* page = pages::find_page_by_key(book.outline.pages, previous);
      const std::string title = page ? page->title : std::string();
      changes.push(document.session_id, document.id,
                   model::PageRenamed{render::page_path_of_file(move.to, root), move.to, title, title, previous,
                                      fmt::format("moved to {}", new_key)});
    }
    changes.push(document.session_id, document.id, model::FolderMoved{old_key, new_key, new_dir});
  });
}

// The marker decides the direction: with a text the folder goes into the archive, without one it
// comes out. The pages are collected from the disk and not from the book's outline, so markdown
// files the outline does not list are counted too.
MovedFolder move_folder_with_pages(ServerState& state, const model::Document& document, const book::Book& book,
                                   const stdfs::path& from, const stdfs::path& to,
                                   const std::optional<std::string>& marker) {
  const auto& root = book.outline.root;
  real_place_in_book(root, to);
  real_place_in_book(root, from);
  if (exists_at(to)) throw Error(fmt::format("{} exists already", folder_key_of(to, root)));
  std::vector<stdfs::path> files;
  book::collect_markdown_files(from, files);
  MovedFolder moved;
  for (const auto& file : files) moved.moves.push_back({file, moved_place(file, from, to)});
  const auto own_key = own_file_key(from);
  RecordedMove recorded(state, document.id, {{from, to, pages::moved_page_keys(moved.moves, root)}});
  // Stays none when `to` is not below the archive, even with a marker text; then no marker is
  // written.
  const auto new_stamp = marker ? stamp_folder_of(to, root) : std::nullopt;
  // The marker goes first: a folder in the archive without it would be no folder there.
  if (new_stamp) {
    try {
      write_marker(*new_stamp, *marker);
    } catch (...) {
      // The write may have failed after the stamp folder was made, so the emptied folders are
      // cleared before the failure goes on.
      remove_marker(*new_stamp, root);
      throw;
    }
  }
  try {
    fs::move_path(from, to);
  } catch (...) {
    // The directory did not move, so the marker written for it must not stay behind in the
    // archive.
    if (new_stamp) remove_marker(*new_stamp, root);
    throw;
  }
  // The old marker goes only after the move succeeded; a failed move therefore leaves the archived
  // folder with its marker. By now the folder has left, so its stamp folder can be pruned if
  // nothing else is in it.
  if (!marker) {
    if (auto old_stamp = stamp_folder_of(from, root)) remove_marker(*old_stamp, root);
  }
  follow_own_writes(state, own_key, to);
  // Only the state's page keys are changed here, from the same old and new paths that were
  // recorded before the move.
  after_move(moved.failure, [&] {
    moved.threads = apply_path_moves(state, document.id, pages::moved_page_keys(moved.moves, root));
  });
  after_move(moved.failure,
             [&] { move_folder_favorites(state, document.id, folder_key_of(from, root), folder_key_of(to, root)); });
  return moved;
}

}  // namespace zenip::server::folders
