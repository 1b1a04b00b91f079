#include "server/documents/filing.hpp"

#include <algorithm>
#include <set>

#include "book/book_cache.hpp"
#include "book/link_move.hpp"
#include "book/page_source.hpp"
#include "core/error.hpp"
#include "core/fs.hpp"
#include "model/event.hpp"
#include "render/page_paths.hpp"
#include "server/documents/book_lookups.hpp"
#include "server/documents/file_changes.hpp"
#include "server/documents/own_writes.hpp"
#include "server/documents/page_rendering.hpp"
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

// The folder a page's properties file it into, and the value that decided it: the first
// filing property (book file order) the page has, by its first value the table maps.
std::optional<std::pair<stdfs::path, std::string>> filing_target(const book::Book& book,
                                                                 const model::PageEntry& page) {
  for (const auto& [name, table] : book.file_into) {
    for (const auto& property : page.properties) {
      if (property.name != name) continue;
      for (const auto& value : property_texts(property.value)) {
        if (auto folder = table.find(value); folder != table.end())
          return std::pair{(book.dir / folder->second).lexically_normal(), value};
      }
    }
  }
  return std::nullopt;
}

// The pages that lie outside the folder their filing property names, each with a free
// file name there (free on disk and among the names planned before it).
std::vector<FilingMove> filing_moves(const book::Book& book) {
  std::vector<FilingMove> moves;
  std::set<stdfs::path> planned;
  for (const auto& page : book.outline.pages) {
    auto target = filing_target(book, page);
    if (!target || page.path.parent_path().lexically_normal() == target->first.lexically_normal()) continue;
    const std::string stem = page.path.stem().string();
    stdfs::path to = book::free_page_file_name(target->first, stem);
    for (int n = 2; planned.contains(to); ++n) to = book::free_page_file_name(target->first, fmt::format("{}-{}", stem, n));
    planned.insert(to);
    moves.push_back({page.path, to, target->second});
  }
  return moves;
}

// Rewrites one page file's links for the moves, recorded as the server's own write.
void rewrite_moved_links(ServerState& state, const stdfs::path& file, const stdfs::path& old_dir,
                         const book::MovedFiles& moved) {
  std::lock_guard writing(state.own_writes.lock);
  auto text = read_utf8_file(file);
  if (!text) return;
  auto rewritten = book::rewrite_links_for_move(*text, old_dir, file.parent_path(), moved);
  if (rewritten.changed == 0 || rewritten.text == *text) return;
  write_atomically(file, rewritten.text);
  record_own_write(state.own_writes, file, *text, rewritten.text);
}

// Moves the page files, then rewrites the links to them in every page of the book and
// the links of the moved pages themselves. Fails "<file> exists already" before moving
// onto a taken name, or with the file system's error.
void move_pages_with_links(ServerState& state, const book::Book& book, const std::vector<FilingMove>& moves) {
  std::map<stdfs::path, stdfs::path> moved_to;
  for (const auto& move : moves) {
    std::error_code error;
    if (stdfs::exists(move.to, error)) throw Error(fmt::format("{} exists already", move.to.string()));
    fs::create_dirs(move.to.parent_path());
    const auto old_key = own_file_key(move.from);
    with_context("moving " + move.from.string() + " to " + move.to.string(), [&] {
      stdfs::rename(move.from, move.to, error);
      if (error) throw Error(error.message());
    });
    record_own_file_change(state.own_writes, old_key, move.to);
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
  if (!stdfs::is_directory(document->path, error)) return false;
  return !file_into_properties(document->path).empty();
}

std::mutex& page_tree_lock() {
  static std::mutex lock;
  return lock;
}

std::vector<PageFiling> file_pages_by_property(ServerState& state, std::string_view target) {
  if (!book_files_pages_by_property(state, target)) return {};
  auto [document, book] = document_with_book(state, target);
  if (book->file_into.empty()) return {};
  const auto plan = filing_moves(*book);
  if (plan.empty()) return {};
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

std::size_t apply_path_moves(ServerState& state, std::string_view document_id,
                             const std::map<std::string, std::string>& moves) {
  // One lookup of the whole key: a key is rewritten once per call, never by prefix.
  auto follow = [&](std::optional<std::string>& page) {
    if (!page) return;
    if (auto to = moves.find(*page); to != moves.end()) page = to->second;
  };
  auto store = state.lock_store();
  std::size_t moved = 0;
  for (auto& thread : store->comments) {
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
    for (auto& ref : thread.refs) follow(ref.page);
    for (auto& reply : thread.replies) {
      for (auto& ref : reply.refs) follow(ref.page);
    }
    if (any) ++moved;
  }
  for (auto& session : store->sessions) {
    for (auto& watch : session.watches) {
      if (watch.document_id == document_id) follow(watch.page);
    }
  }
  if (!moves.empty()) state.dirty = true;
  return moved;
}

}  // namespace zenip::server
