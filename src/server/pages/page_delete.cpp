// Deleting archived pages (to the Trash, their conversations set aside) and taking a
// delete back within 30 seconds.
#include <fmt/format.h>
#include <sys/stat.h>

#include <algorithm>

#include "core/env.hpp"
#include "core/error.hpp"
#include "core/trash.hpp"
#include "server/pages/page_files.hpp"
#include "server/pages/pages.hpp"
#include "server/pages/sub_pages.hpp"
#include "server/pages/undo_tables.hpp"
#include "server/state/commit.hpp"
#include "server/documents/file_changes.hpp"
#include "server/state/server_state.hpp"

namespace zenip::server::pages {
namespace {

namespace stdfs = std::filesystem;

// A conversation goes with the deleted pages when it is the document's, names at least
// one page, and every page it names is one of them.
bool only_about(const model::Comment& thread, std::string_view document_id, const std::vector<std::string>& keys) {
  if (thread.document_id != document_id) return false;
  bool any = false;
  for (const auto& entry : thread.context) {
    const auto* page = std::get_if<model::ContextPage>(&entry);
    if (!page) continue;
    if (std::find(keys.begin(), keys.end(), page->page) == keys.end()) return false;
    any = true;
  }
  return any;
}

// The conversations back in the store, ordered by `created_at` (equal times keep their
// order); saved without an event.
void return_threads(ServerState& state, std::vector<model::Comment> threads) {
  if (threads.empty()) return;
  commit_state_events(state, [&](Store& store, ChangeList& changes) {
    for (auto& thread : threads) store.comments.push_back(std::move(thread));
    changes.threads_reordered();
    std::stable_sort(store.comments.begin(), store.comments.end(),
                     [](const auto& a, const auto& b) { return a.created_at < b.created_at; });
  });
}

std::string first_page_of(const std::vector<model::Comment>& threads) {
  if (threads.empty()) return {};
  for (const auto& entry : threads.front().context) {
    if (const auto* page = std::get_if<model::ContextPage>(&entry)) return page->page;
  }
  return {};
}

}  // namespace

std::vector<model::Comment> take_threads_on_pages(ServerState& state, std::string_view document_id,
                                                  const std::vector<std::string>& keys) {
  std::vector<model::Comment> removed;
  commit_state_events(state, [&](Store& store, ChangeList& changes) {
    auto kept = std::stable_partition(store.comments.begin(), store.comments.end(),
                                      [&](const auto& thread) { return !only_about(thread, document_id, keys); });
    for (auto it = kept; it != store.comments.end(); ++it) changes.thread_changed(it->id);
    std::move(kept, store.comments.end(), std::back_inserter(removed));
    store.comments.erase(kept, store.comments.end());
  });
  return removed;
}

model::PageResult handle_page_delete(ServerState& state, const model::PageTargetParams& params) {
  auto [document, book] = document_with_book(state, params.document);
  const book::Page* page = find_page_by_key(book->outline.archived, params.page);
  if (page == nullptr) throw Error(fmt::format("the archive has no page `{}`", params.page));
  const auto sub_pages = collect_sub_pages(book->outline.archived, page->id);
  std::vector<std::string> keys{page->id};
  std::vector<stdfs::path> files{page->path};
  for (const auto& sub : sub_pages) {
    keys.push_back(sub.id);
    files.push_back(sub.path);
  }
  // All or nothing: a file that cannot go to the Trash brings the others back.
  auto moves = trash_page_files(state, book->outline.root, files);
  auto removed = take_threads_on_pages(state, document.id, keys);
  model::PageResult result;
  result.page = page->id;
  result.title = page->title;
  result.threads = removed.size();
  result.sub_pages = sub_pages.size();
  result.undo = record_page_undo(state, document.id, std::move(moves), std::move(removed));
  return result;
}

model::PageResult handle_page_undelete(ServerState& state, const model::PageUndoParams& params) {
  auto record = page_undos(state).take(params.token);
  if (!record) throw Error("that delete can no longer be undone");
  const std::size_t threads = record->threads.size();
  const std::string page = first_page_of(record->threads);
  // The conversations come back whatever happens to the files: the token is spent, and
  // they would otherwise be lost for good.
  try {
    for (const auto& move : record->moves) {
      struct stat status {};
      if (os::lstat(move.to.c_str(), &status) == 0) throw Error(fmt::format("{} exists already", move.to.string()));
    }
    for (const auto& move : record->moves) fs::restore_from_trash(move.from, move.to);
  } catch (...) {
    return_threads(state, std::move(record->threads));
    throw;
  }
  return_threads(state, std::move(record->threads));
  model::PageResult result;
  result.page = page;
  result.threads = threads;
  return result;
}

}  // namespace zenip::server::pages
