/*
 * Reads templates and page files as checked UTF-8 text, and moves page files to the Trash or to
 * new places while keeping the server's records in step. A move on disk comes first, then the
 * own-writes entry, then the pruning of archive folders. Moves of several files differ on failure:
 * those to the Trash are put back, while those to new places stay and the threads follow them.
 */
#include "server/pages/page_files.hpp"

#include <fmt/format.h>
#include <sys/stat.h>

#include "book/archive_folders.hpp"
#include "book/book_walk.hpp"
#include "core/env.hpp"
#include "core/error.hpp"
#include "core/fs.hpp"
#include "core/fs_ops.hpp"
#include "core/move_path.hpp"
#include "core/text.hpp"
#include "core/trash.hpp"
#include "render/page_paths.hpp"
#include "server/state/commit.hpp"
#include "server/documents/file_changes.hpp"
#include "server/documents/filing.hpp"
#include "server/documents/own_writes.hpp"
#include "server/documents/recorded_move.hpp"
#include "server/features.hpp"
#include "server/state/server_state.hpp"

namespace zenip::server::pages {
namespace {

namespace stdfs = std::filesystem;

// Judges the name by its text alone, so "a/../b" is refused although it would end up inside. Links
// are not seen here; `read_template_text` checks them on the real paths.
bool leaves_folder(const stdfs::path& name) {
  if (name.is_absolute() || name.has_root_name() || name.has_root_directory()) return true;
  for (const auto& part : name) {
    if (part == "..") return true;
  }
  return false;
}

std::string read_utf8_text(const stdfs::path& file) {
  std::string text = fs::read_file(file);
  if (!text::is_valid_utf8(text)) throw Error("stream did not contain valid UTF-8");
  return text;
}

}  // namespace

void no_page(std::string_view key) { throw Error(fmt::format("the book has no page `{}`", key)); }

std::string read_template_text(const stdfs::path& root, std::string_view name) {
  const std::string context = fmt::format("the book has no template `{}`", name);
  // Each trailing ".md" is dropped, so "meeting", "meeting.md" and "meeting.md.md" read the same
  // file. `name` stays whole for the message.
  std::string_view stem = name;
  while (stem.ends_with(".md")) stem.remove_suffix(3);
  // Nothing outside the templates folder is read, so there is no read failure to name.
  if (!fs::can_hold_path(stem) || leaves_folder(stdfs::path(std::string(stem)))) throw Error(context);
  return with_context(context, [&] {
    const auto folder = root / book::templates_folder_name;
    const auto file = folder / (std::string(stem) + ".md");
    std::error_code error;
    // Both sides are resolved before they are compared, so a templates folder that is itself a
    // link still works, while a link inside it that leads elsewhere is caught.
    const auto real_folder = fs::canonical(folder, error);
    if (error) throw Error(fmt::format("reading {}", folder.string()), Error::from_errno(error.value()));
    const auto real_file = fs::canonical(file, error);
    if (error) throw Error(fmt::format("reading {}", file.string()), Error::from_errno(error.value()));
    // The folder itself is refused too, which a link leading back to it could otherwise reach.
    if (!book::path_within(real_file, real_folder) || real_file == real_folder)
      throw Error(fmt::format("{} lies outside the templates folder", file.string()));
    return read_utf8_text(real_file);
  });
}

stdfs::path trash_page_file(ServerState& state, const stdfs::path& root, const stdfs::path& file) {
  // The key is taken while the file still stands at its path and is used once it has gone. Pruning
  // comes last, since the folder can only be empty after the move.
  const auto key = own_file_key(file);
  const auto trashed = fs::move_to_trash(state.features().trash_names, file);
  record_own_file_change(state.features().own_writes, key, std::nullopt);
  book::prune_archive_folders(file, root);
  return trashed;
}

std::vector<TrashedFile> trash_page_files(ServerState& state, const stdfs::path& root,
                                          const std::vector<stdfs::path>& files) {
  std::vector<TrashedFile> moves;
  try {
    // In each entry `from` is the place in the Trash and `to` the original path, ready for a
    // restore. An entry is added only once its file's whole step has returned.
    for (const auto& file : files) moves.push_back({trash_page_file(state, root, file), file});
  } catch (...) {
    for (auto move = moves.rbegin(); move != moves.rend(); ++move) {
      try {
        // An Error from one restore is swallowed so that the remaining files still get their turn;
        // the caller sees the failure that started the rollback.
        fs::restore_from_trash(move->from, move->to);
      } catch (const Error&) {
        // It stays in the Trash, where the human can still take it out.
      }
    }
    throw;
  }
  return moves;
}

MovedPages move_page_files(ServerState& state, const model::Document& document, const book::Book& book,
                           const std::vector<PageFileMove>& moves) {
  const auto& root = book.outline.root;
  for (const auto& move : moves) {
    struct stat status {};
    // lstat looks at the name itself, so even a link whose target is gone counts as taken.
    if (os::lstat(move.to.c_str(), &status) == 0) throw Error(fmt::format("{} exists already", move.to.string()));
  }
  RecordedMove recorded(state, document.id, planned_page_renames(moves, root));
  MovedPages moved;
  // Reads `moved.keys` at the moment it is called, so the same step serves both the full run and a
  // run that stopped early.
  auto follow = [&] { moved.threads = apply_path_moves(state, document.id, moved.keys); };
  try {
    for (const auto& move : moves) {
      const auto key = own_file_key(move.from);
      fs::move_path(move.from, move.to);
      record_own_file_change(state.features().own_writes, key, move.to);
      book::prune_archive_folders(move.from, root);
      // Entered only after the file has moved: if the third of three moves fails, the map holds
      // two pages and only their threads are re-pointed.
      moved.keys[render::page_path_of_file(move.from, root)] = render::page_path_of_file(move.to, root);
    }
  } catch (...) {
    follow();
    throw;
  }
  follow();
  return moved;
}

void follow_page_keys(std::vector<model::Document>& documents, std::string_view document_id,
                      const std::map<std::string, std::string>& keys) {
  for (const auto& [previous, page] : keys) apply_page_rename(documents, document_id, previous, page);
}

// One mention is enough here, whatever else the thread names, unlike `take_threads_on_pages`,
// which wants threads about nothing but the given pages. The store stays locked for the whole
// search.
bool page_has_thread(ServerState& state, std::string_view document_id, std::string_view key) {
  auto store = state.lock_store();
  for (const auto& thread : store->comments) {
    if (thread.document_id != document_id) continue;
    for (const auto& entry : thread.context) {
      const auto* page = std::get_if<model::ContextPage>(&entry);
      if (page && page->page == key) return true;
    }
  }
  return false;
}

std::string read_page_text(const std::filesystem::path& file) {
  return with_context(fmt::format("cannot read {}", file.string()), [&] {
    std::string text = fs::read_file(file);
    if (!text::is_valid_utf8(text)) throw Error("stream did not contain valid UTF-8");
    return text;
  });
}

}  // namespace zenip::server::pages
