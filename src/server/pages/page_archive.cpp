// Archiving pages into the book's archive folder (or, for a bare page, into the
// Trash), and restoring them to where they were.
#include <fmt/format.h>
#include <sys/stat.h>

#include <map>
#include <set>

#include "book/archive_folders.hpp"
#include "book/book_walk.hpp"
#include "book/link_move.hpp"
#include "book/page_shapes.hpp"
#include "core/env.hpp"
#include "core/error.hpp"
#include "core/text.hpp"
#include "model/events/event.hpp"
#include "render/page_paths.hpp"
#include "server/pages/page_files.hpp"
#include "server/pages/pages.hpp"
#include "server/pages/sub_pages.hpp"
#include "server/pages/undo_tables.hpp"
#include "server/documents/book_file_writes.hpp"
#include "server/state/clock.hpp"
#include "server/state/commit.hpp"
#include "server/documents/file_changes.hpp"
#include "server/documents/page_rendering.hpp"
#include "server/state/server_state.hpp"

namespace zenip::server::pages {
namespace {

namespace stdfs = std::filesystem;

stdfs::path below_root(const stdfs::path& file, const stdfs::path& root) {
  if (book::path_within(file, root)) return file.lexically_normal().lexically_relative(root.lexically_normal());
  return file.relative_path();
}

bool exists_on_disk(const stdfs::path& path) {
  struct stat status {};
  return os::lstat(path.c_str(), &status) == 0;
}

// The restore target of one archived file: its former place, or stem-2.md, stem-3.md
// beside it when that is taken on disk or by an earlier move of the plan.
stdfs::path free_restore_target(const stdfs::path& place, std::set<stdfs::path>& planned) {
  auto is_free = [&](const stdfs::path& p) { return !exists_on_disk(p) && !planned.contains(p.lexically_normal()); };
  stdfs::path target = place;
  if (!is_free(target)) {
    std::string stem = place.stem().string();
    if (stem.empty() || !text::is_valid_utf8(stem)) stem = "page";
    for (int n = 2; !is_free(target = place.parent_path() / fmt::format("{}-{}.md", stem, n)); ++n) {
    }
  }
  planned.insert(target.lexically_normal());
  return target;
}

// The links among the restored files lead to the restored places. In the archive they
// kept the text they had at the places before, which leads to the right page again
// wherever a page came back to its own place; a page that came back under a new name
// (its place taken) would be missed by a link or a `parent` that still names the old
// one, so each link that, seen from the file's folder in the archive, leads to a
// restored file's archive place leads to where that file is now. Then the links that
// lead, seen from the restored file's folder, into the archive to a restored file do as
// well. Each file is written with the merged write when it changed.
void repoint_restored_links(ServerState& state, const stdfs::path& root, const std::vector<PageFileMove>& moves) {
  std::map<stdfs::path, stdfs::path> restored_from;
  for (const auto& move : moves) restored_from.emplace(move.from.lexically_normal(), move.to);
  const book::MovedFiles any_restored = [&](const stdfs::path& path) -> std::optional<stdfs::path> {
    const auto found = restored_from.find(path.lexically_normal());
    if (found == restored_from.end()) return std::nullopt;
    return found->second;
  };
  auto folder_of = [&](const stdfs::path& file) { return file.has_parent_path() ? file.parent_path() : root; };
  for (const auto& restored : moves) {
    const std::string before = read_utf8_file(restored.to).value_or("");
    const auto folder = folder_of(restored.to);
    std::string text = book::rewrite_links_to_moved_files(before, folder_of(restored.from), folder, any_restored).text;
    for (const auto& move : moves) {
      const auto from = move.from.lexically_normal();
      const book::MovedFiles moved = [&](const stdfs::path& path) -> std::optional<stdfs::path> {
        if (path.lexically_normal() == from) return move.to;
        return std::nullopt;
      };
      text = book::rewrite_links_for_move(text, folder, folder, moved).text;
    }
    if (text != before) write_book_file_merged(state, restored.to, before, text);
  }
}

}  // namespace

std::optional<model::PageResult> trash_bare_page(ServerState& state, const model::Document& document,
                                                 const book::Book& book, const book::Page& page) {
  const bool has_thread = page_has_thread(state, document.id, page.id);
  if (!page.empty) return std::nullopt;
  if (book::has_sub_pages(book, page.id)) return std::nullopt;
  if (has_thread) return std::nullopt;
  const auto trashed = trash_page_file(state, book.outline.root, page.path);
  model::PageResult result;
  result.page = page.id;
  result.title = page.title;
  result.undo = record_page_undo(state, document.id, {TrashedFile{trashed, page.path}}, {});
  result.deleted = true;
  return result;
}

model::PageResult handle_page_archive(ServerState& state, const model::PageTargetParams& params) {
  auto [document, book] = document_with_book(state, params.document);
  const auto& root = book->outline.root;
  const book::Page* page = find_page_by_key(book->outline.pages, params.page);
  if (page == nullptr) no_page(params.page);
  if (auto trashed = trash_bare_page(state, document, *book, *page)) return *trashed;
  const auto sub_pages = collect_sub_pages(book->outline.pages, page->id);
  const auto folder = book::archive_file_name(root, book::archive_stamp(server_now().seconds));
  std::vector<PageFileMove> moves{{page->path, folder / below_root(page->path, root)}};
  std::vector<std::string> sub_keys;
  for (const auto& sub : sub_pages) {
    moves.push_back({sub.path, folder / below_root(sub.path, root)});
    sub_keys.push_back(sub.id);
  }
  const MovedPages moved = move_page_files(state, document, *book, moves);
  const stdfs::path archived = moves.front().to;
  commit_state_events(state, [&](Store& store, ChangeList& changes) {
    follow_page_keys(store.documents, document.id, moved.keys);
    changes.push(document.session_id, document.id, model::PageArchived{page->id, archived, sub_keys});
  });
  model::PageResult result;
  result.page = render::page_path_of_file(archived, root);
  result.title = page->title;
  result.threads = moved.threads;
  result.sub_pages = sub_pages.size();
  return result;
}

model::PageResult handle_page_restore(ServerState& state, const model::PageTargetParams& params) {
  auto [document, book] = document_with_book(state, params.document);
  const auto& root = book->outline.root;
  const book::Page* page = find_page_by_key(book->outline.archived, params.page);
  if (page == nullptr) throw Error(fmt::format("the archive has no page `{}`", params.page));
  const auto sub_pages = collect_sub_pages(book->outline.archived, page->id);
  std::set<stdfs::path> planned;
  std::vector<PageFileMove> moves;
  moves.push_back({page->path, free_restore_target(book::restore_place_of_archived_file(root, page->path), planned)});
  for (const auto& sub : sub_pages)
    moves.push_back({sub.path, free_restore_target(book::restore_place_of_archived_file(root, sub.path), planned)});
  const MovedPages moved = move_page_files(state, document, *book, moves);
  commit_state_events(state, [&](Store& store, ChangeList&) { follow_page_keys(store.documents, document.id, moved.keys); });
  repoint_restored_links(state, root, moves);
  model::PageResult result;
  result.page = render::page_path_of_file(moves.front().to, root);
  result.title = page->title;
  result.threads = moved.threads;
  result.sub_pages = sub_pages.size();
  return result;
}

}  // namespace zenip::server::pages
