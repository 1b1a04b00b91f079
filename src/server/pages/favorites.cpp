// A document's favourites: pages pinned and unpinned with `page.favorite`, and the whole
// list (pages, folders, conversations alike) put in the human's order with
// `favorites.order`. Each change is one `document_changed` with the document after it;
// a call that changes nothing commits nothing.
#include <algorithm>

#include "core/error.hpp"
#include "model/events/event.hpp"
#include "server/documents/file_changes.hpp"
#include "server/pages/page_files.hpp"
#include "server/pages/pages.hpp"
#include "server/pages/sub_pages.hpp"
#include "server/state/commit.hpp"
#include "server/state/errors.hpp"
#include "server/state/server_state.hpp"

namespace zenip::server::pages {
namespace {

model::Document& stored_document(Store& store, std::string_view id) {
  auto found = std::find_if(store.documents.begin(), store.documents.end(),
                            [&](const model::Document& document) { return document.id == id; });
  if (found == store.documents.end()) throw unknown_document_error(id);
  return *found;
}

bool contains(const std::vector<std::string>& list, std::string_view entry) {
  return std::find(list.begin(), list.end(), entry) != list.end();
}

void commit_favorites(Store&, ChangeList& changes, const model::Document& document) {
  changes.push(document.session_id, document.id, model::DocumentChanged{document});
}

}  // namespace

std::vector<std::string> ordered_favorites(const std::vector<std::string>& current,
                                           const std::vector<std::string>& wanted) {
  std::vector<std::string> ordered;
  for (const auto& entry : wanted) {
    if (contains(current, entry) && !contains(ordered, entry)) ordered.push_back(entry);
  }
  for (const auto& entry : current) {
    if (!contains(ordered, entry)) ordered.push_back(entry);
  }
  return ordered;
}

model::PageResult handle_page_favorite(ServerState& state, const model::PageFavoriteParams& params) {
  auto [document, book] = document_with_book(state, params.document);
  const auto* page = find_page_by_key(book->outline.pages, params.page);
  if (page == nullptr) no_page(params.page);
  commit_state_events(state, [&](Store& store, ChangeList& changes) {
    auto& stored = stored_document(store, document.id);
    auto& favorites = stored.favorites;
    const bool present = contains(favorites, page->id);
    if (present == params.favorite) {
      changes.skip_save = true;
      return;
    }
    if (params.favorite)
      favorites.push_back(page->id);
    else
      std::erase(favorites, page->id);
    commit_favorites(store, changes, stored);
  });
  model::PageResult result;
  result.page = page->id;
  result.title = page->title;
  return result;
}

std::vector<std::string> handle_favorites_order(ServerState& state, const model::FavoritesOrderParams& params) {
  return commit_state_events(state, [&](Store& store, ChangeList& changes) {
    auto& stored = stored_document(store, params.document);
    auto ordered = ordered_favorites(stored.favorites, params.favorites);
    if (ordered == stored.favorites) {
      changes.skip_save = true;
      return ordered;
    }
    stored.favorites = ordered;
    commit_favorites(store, changes, stored);
    return ordered;
  });
}

}  // namespace zenip::server::pages
