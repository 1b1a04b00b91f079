/*
 * Selects open books from the store and pairs each folder with the names its book defines. Both
 * functions work in two phases: they copy folders out under the store lock, then release it and
 * load books through the cache. Two documents open on the same folder yield one entry.
 */
#include "server/dictation_feature/open_books.hpp"

#include <algorithm>
#include <utility>

#include "book/book_cache.hpp"
#include "server/dictation_feature/book_terms.hpp"
#include "server/documents/file_watch.hpp"
#include "server/state/lookups.hpp"
#include "server/state/server_state.hpp"

namespace zenip::server::dictation {

std::vector<BookTerms> books_of_changed_markdown(ServerState& state, const std::filesystem::path& changed) {
  if (changed.extension().native() != ".md") return {};
  // Only the normalized path is compared with book folders.
  const auto path = normalize_changed_path(changed);
  // The holding test under the lock sees the folders; the files a book shows from
  // outside need the book, which is loaded after the lock is released.
  std::vector<std::pair<std::filesystem::path, bool>> books;
  {
    auto store = state.lock_store();
    for (const auto& document : store->documents) {
      if (document.closed || document.format != "book") continue;
      books.emplace_back(document.path, book_contains_path(document.path, path));
    }
  }
  std::vector<BookTerms> found;
  for (const auto& [folder, holds] : books) {
    const bool seen = std::any_of(found.begin(), found.end(), [&](const BookTerms& entry) { return entry.folder == folder; });
    if (seen) continue;
    // The file check runs only when the folder test failed, which spares loading a book already
    // known to hold the page.
    if (!holds && !book_holds_changed_file(state, folder, path)) continue;
    found.push_back({folder, collect_book_terms(state, folder)});
  }
  return found;
}

std::vector<BookToIndex> open_books_for_dictation(ServerState& state) {
  std::vector<std::filesystem::path> folders;
  {
    auto store = state.lock_store();
    for (const auto& document : store->documents) {
      if (document.closed || document.format != "book") continue;
      if (std::find(folders.begin(), folders.end(), document.path) == folders.end()) folders.push_back(document.path);
    }
  }
  std::vector<BookToIndex> books;
  for (auto& folder : folders) {
    auto book = book::load_book_cached(state.books, folder, server_book_inputs(state));
    BookToIndex entry;
    // A page without a linked file falls back to its own path.
    for (const auto& page : book->outline.pages) entry.files.push_back(page.file.value_or(page.path));
    // The names must be collected before the next line moves `folder` away.
    entry.terms = collect_book_terms(state, folder);
    entry.root = std::move(folder);
    books.push_back(std::move(entry));
  }
  return books;
}

}  // namespace zenip::server::dictation
