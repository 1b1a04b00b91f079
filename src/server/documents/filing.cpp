#include "server/documents/filing.hpp"

#include <algorithm>
#include <set>

#include "book/book_cache.hpp"
#include "book/link_move.hpp"
#include "book/page_source.hpp"
#include "core/error.hpp"
#include "core/fs.hpp"
#include "core/fs_ops.hpp"
#include "core/move_path.hpp"
#include "core/text.hpp"
#include "model/events/event.hpp"
#include "render/page_paths.hpp"
#include "server/documents/book_lookups.hpp"
#include "server/documents/file_changes.hpp"
#include "server/documents/own_writes.hpp"
#include "server/documents/recorded_move.hpp"
#include "server/documents/page_rendering.hpp"
#include "server/features.hpp"
#include "server/state/commit.hpp"
#include "server/state/lookups.hpp"
#include "server/state/saver.hpp"
#include "server/state/server_state.hpp"

namespace zenip::server {

namespace {

namespace stdfs = std::filesystem;

// A planned move of one page into the folder its filing property names.
struct FilingMove {
  stdfs::path from;
  stdfs::path to;
  std::string because;  // the property value that decided it
};

// The values of a property as texts: a single text, or the items of a list.
std::vector<std::string> property_texts(const model::PropertyValue& value) {
  if (const auto* text = std::get_if<std::string>(&value)) return {*text};
  if (const auto* list = std::get_if<std::vector<std::string>>(&value)) return *list;
  return {};
}

// Where a page's properties file it: the first filing property (book file order) the
// page has, its name in any ASCII case, decides. A value the table maps gives that
// folder; a value it does not map leaves the page unmapped (`folder` empty).
struct FilingOutcome {
  std::optional<stdfs::path> folder;
  std::string value;  // the value that decided it
};

std::optional<FilingOutcome> filing_target(const book::Book& book, const model::PageEntry& page) {
  for (const auto& [name, table] : book.file_into) {
    for (const auto& property : page.properties) {
      if (!text::equals_ascii_caseless(text::trim(property.name), name)) continue;
      std::optional<std::string> first;
      for (const auto& value : property_texts(property.value)) {
        const std::string trimmed(text::trim(value));
        if (trimmed.empty()) continue;
        if (auto folder = table.find(trimmed); folder != table.end())
          return FilingOutcome{(book.dir / folder->second).lexically_normal(), trimmed};
        if (!first) first = trimmed;
      }
      // Only a single text that no rule maps takes a page out; a list stays where it is.
      if (first && std::holds_alternative<std::string>(property.value)) return FilingOutcome{std::nullopt, *first};
    }
  }
  return std::nullopt;
}

// The folders the book's rules file pages into.
std::vector<stdfs::path> rule_folders(const book::Book& book) {
  std::vector<stdfs::path> folders;
  for (const auto& [name, table] : book.file_into) {
    for (const auto& [value, folder] : table) folders.push_back((book.dir / folder).lexically_normal());
  }
  return folders;
}

bool inside_any(const stdfs::path& folder, const std::vector<stdfs::path>& folders) {
  return std::any_of(folders.begin(), folders.end(),
                     [&](const stdfs::path& rule) { return fs::path_starts_with(folder, rule); });
}

stdfs::path folder_of_file(const stdfs::path& file, const stdfs::path& root) {
  return file.has_parent_path() ? file.parent_path().lexically_normal() : root;
}

// Where a page goes that leaves the filed folders: its parent page's folder (where the
// parent goes when it moves too), unless that is a filed folder itself; else the root.
stdfs::path folder_to_leave_to(const book::Book& book, const model::PageEntry& page,
                               const std::map<std::string, stdfs::path>& planned,
                               const std::vector<stdfs::path>& rules) {
  const stdfs::path root = book.dir.lexically_normal();
  if (!page.parent) return root;
  stdfs::path folder;
  if (auto moving = planned.find(*page.parent); moving != planned.end()) {
    folder = folder_of_file(moving->second, root);
  } else {
    const auto parent = std::find_if(book.outline.pages.begin(), book.outline.pages.end(),
                                     [&](const model::PageEntry& entry) { return entry.id == *page.parent; });
    if (parent == book.outline.pages.end() || !parent->path.has_parent_path()) return root;
    folder = folder_of_file(parent->path, root);
  }
  return inside_any(folder, rules) ? root : folder;
}

// The pages that lie outside the folder their filing property names, and the pages a
// value no rule maps leaves lying in a filed folder, each with a free file name where
// it goes (free on disk and among the names planned before it).
std::vector<FilingMove> filing_moves(const book::Book& book) {
  const auto rules = rule_folders(book);
  const stdfs::path root = book.dir.lexically_normal();
  std::vector<FilingMove> moves;
  std::set<stdfs::path> planned;
  std::map<std::string, stdfs::path> planned_by_key;
  for (const auto& page : book.outline.pages) {
    auto target = filing_target(book, page);
    if (!target) continue;
    const stdfs::path current = folder_of_file(page.path, root);
    stdfs::path folder;
    if (target->folder) {
      if (fs::path_starts_with(current, *target->folder)) continue;
      folder = *target->folder;
    } else {
      if (!inside_any(current, rules)) continue;
      folder = folder_to_leave_to(book, page, planned_by_key, rules);
      if (folder == current) continue;
    }
    const std::string stem = page.path.stem().string();
    stdfs::path to = book::free_page_file_name(folder, stem);
    for (int n = 2; planned.contains(to); ++n) to = book::free_page_file_name(folder, fmt::format("{}-{}", stem, n));
    planned.insert(to);
    planned_by_key.emplace(page.id, to);
    moves.push_back({page.path, to, target->value});
  }
  return moves;
}

// Rewrites one page file's links for the moves, recorded as the server's own write.
void rewrite_moved_links(ServerState& state, const stdfs::path& file, const stdfs::path& old_dir,
                         const book::MovedFiles& moved) {
  std::lock_guard writing(state.features().own_writes.lock);
  auto text = read_utf8_file(file);
  if (!text) return;
  auto rewritten = book::rewrite_links_for_move(*text, old_dir, file.parent_path(), moved);
  if (rewritten.changed == 0 || rewritten.text == *text) return;
  write_atomically(file, rewritten.text);
  record_own_write(state.features().own_writes, file, *text, rewritten.text);
}

// Moves the page files, then rewrites the links to them in every page of the book and
// the links of the moved pages themselves. Fails "<file> exists already" before moving
// onto a taken name, or as a move of a file fails. Each move is on the disk before the
// next: the filing is announced as done only then.
void move_pages_with_links(ServerState& state, const book::Book& book, const std::vector<FilingMove>& moves) {
  std::map<stdfs::path, stdfs::path> moved_to;
  for (const auto& move : moves) {
    const auto old_key = own_file_key(move.from);
    // Never over a file that came meanwhile.
    fs::move_path(move.from, move.to);
    record_own_file_change(state.features().own_writes, old_key, move.to);
    moved_to.emplace(move.from.lexically_normal(), move.to);
  }
  const book::MovedFiles moved = [&](const stdfs::path& path) -> std::optional<stdfs::path> {
    if (auto found = moved_to.find(path.lexically_normal()); found != moved_to.end()) return found->second;
    return std::nullopt;
  };
  for (const auto& page : book.outline.pages) {
    const auto now = moved(page.path);
    rewrite_moved_links(state, now.value_or(page.path), page.path.parent_path(), moved);
  }
}

}  // namespace

bool book_files_pages_by_property(ServerState& state, std::string_view target) {
  auto document = find_document_copy(state, target);
  if (!document) return false;
  std::error_code error;
  if (!fs::is_directory(document->path, error)) return false;
  return !file_into_properties(document->path).empty();
}

std::mutex& page_tree_lock(ServerState& state) { return state.features().page_tree_lock; }

std::vector<PageFiling> file_pages_by_property(ServerState& state, std::string_view target) {
  if (!book_files_pages_by_property(state, target)) return {};
  auto [document, book] = document_with_book(state, target);
  if (book->file_into.empty()) return {};
  const auto plan = filing_moves(*book);
  if (plan.empty()) return {};
  // A filing cut short still has the store follow each page it moved.
  RecordedMove recorded(state, document.id, planned_page_renames(plan, book->dir));
  move_pages_with_links(state, *book, plan);

  std::vector<PageFiling> filings;
  std::map<std::string, std::string> renamed;
  for (const auto& move : plan) {
    filings.push_back({render::page_path_of_file(move.from, book->dir), render::page_path_of_file(move.to, book->dir),
                       move.from, move.to});
    renamed[filings.back().previous] = filings.back().page;
  }
  apply_path_moves(state, document.id, renamed);
  commit_state_events(state, [&](Store&, ChangeList& changes) {
    for (std::size_t n = 0; n < plan.size(); ++n) {
      std::string title;
      for (const auto& page : book->outline.pages) {
        if (page.id == filings[n].previous) {
          title = page.title;
          break;
        }
      }
      changes.push(document.session_id, document.id,
                   model::PageRenamed{filings[n].page, filings[n].to, title, title, filings[n].previous,
                                      plan[n].because});
    }
  });
  return filings;
}

MovedPageKeys move_page_keys(Store& store, ChangeList& changes, std::string_view document_id,
                             const std::map<std::string, std::string>& moves) {
  MovedPageKeys moved;
  if (moves.empty()) return moved;
  // One lookup of the whole key: a key is rewritten once per call, never by prefix.
  auto follow = [&](std::optional<std::string>& page) {
    if (!page) return false;
    auto to = moves.find(*page);
    if (to == moves.end()) return false;
    page = to->second;
    moved.any = true;
    return true;
  };
  for (auto& thread : store.comments) {
    if (thread.document_id != document_id) continue;
    bool any = false;
    for (auto& entry : thread.context) {
      auto* page = std::get_if<model::ContextPage>(&entry);
      if (!page) continue;
      if (auto to = moves.find(page->page); to != moves.end()) {
        page->page = to->second;
        any = true;
      }
    }
    bool followed = false;
    for (auto& ref : thread.refs) followed = follow(ref.page) || followed;
    for (auto& reply : thread.replies) {
      for (auto& ref : reply.refs) followed = follow(ref.page) || followed;
    }
    if (any || followed) changes.thread_changed(thread.id);
    if (any) ++moved.threads;
    moved.any = moved.any || any;
  }
  for (auto& session : store.sessions) {
    for (auto& watch : session.watches) {
      if (watch.document_id == document_id) follow(watch.page);
    }
  }
  return moved;
}

std::size_t apply_path_moves(ServerState& state, std::string_view document_id,
                             const std::map<std::string, std::string>& moves) {
  if (moves.empty()) return 0;
  return commit_state_events(state, [&](Store& store, ChangeList& changes) {
    return move_page_keys(store, changes, document_id, moves).threads;
  });
}

}  // namespace zenip::server
