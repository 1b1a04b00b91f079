#pragma once
// The search index of each book document, built from its rendered pages and kept in
// the server state's search cache (search_cache.hpp) until the document's revision
// changes or the book cache loads the book anew (a page reached through a link changed:
// the cache stamps what no watcher follows); an index of a closed document is also
// rebuilt once it is a minute old.
#include <memory>
#include <vector>

#include "model/documents/document.hpp"
#include "search/index.hpp"

namespace zenip::server {
class ServerState;
namespace async {
class Runtime;
}
}  // namespace zenip::server

namespace zenip::server::search {

// The current index of the document, built when missing or stale. A book whose folder
// cannot be read keeps its last index (none when it never had one). Takes the index
// lock for the whole build; never call it with the state lock held.
std::shared_ptr<const zenip::search::SearchIndex> search_index_for(ServerState& state, const model::Document& document);

// The book documents that are not closed, in store order (copied under the state lock).
std::vector<model::Document> open_book_documents(ServerState& state);

// Builds the index of every open book document; run once at server start.
void warm_search_indexes(ServerState& state);
// Starts warm_search_indexes on the blocking pool; nobody waits for it.
void start_warming_search_indexes(const std::shared_ptr<ServerState>& state, async::Runtime& runtime);

}  // namespace zenip::server::search
