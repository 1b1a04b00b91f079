#include "server/search_feature/search_index.hpp"

#include <boost/asio/awaitable.hpp>
#include <chrono>
#include <filesystem>

#include "book/book_cache.hpp"
#include "core/env.hpp"
#include "core/error.hpp"
#include "core/fs_ops.hpp"
#include "core/log.hpp"
#include "server/async/runtime.hpp"
#include "server/documents/http_block_fill.hpp"
#include "server/documents/page_rendering.hpp"
#include "server/features.hpp"
#include "server/state/server_state.hpp"

namespace zenip::server::search {
namespace {

using zenip::search::SearchIndex;
constexpr auto closed_index_life = std::chrono::seconds(60);

bool index_is_current(const SearchIndex& index, const model::Document& document) {
  if (index.revision != document.revision) return false;
  if (!document.closed) return true;
  return clock::steady_now() - index.built < closed_index_life;
}

// An http block is read by its requests' names, as its card shows them; the rendering
// for search leaves its parts unnamed.
void name_requests(model::PageView& view) {
  for (auto& block : view.blocks) {
    if (block.plugin && block.plugin->plugin == "http" && block.plugin->parts.empty()) name_http_parts(*block.plugin);
  }
}

std::shared_ptr<const SearchIndex> build_index(ServerState& state, const model::Document& document,
                                               const book::Book& book, const SearchIndex* previous) {
  auto index = std::make_shared<SearchIndex>();
  index->revision = document.revision;
  index->built = clock::steady_now();
  // Unchanged pages (same id and content hash) keep their entries; only the others are
  // rendered, together, each into its own slot, so the order stays the book's.
  const auto& pages = book.outline.pages;
  index->pages.resize(pages.size());
  std::vector<std::size_t> slots;
  std::vector<const model::PageEntry*> fresh;
  const zenip::search::ReusableEntries reusable(previous);
  for (std::size_t i = 0; i < pages.size(); ++i) {
    if (auto reused = reusable.find(pages[i])) {
      index->pages[i] = std::move(reused);
    } else {
      slots.push_back(i);
      fresh.push_back(&pages[i]);
    }
  }
  render_pages(book, fresh, document.id, page_tools(state), [&](std::size_t i, model::PageView view) {
    name_requests(view);
    index->pages[slots[i]] = std::make_shared<const zenip::search::PageEntry>(zenip::search::build_page_entry(view));
  });
  index->glossary_entries = zenip::search::glossary_entries_for(previous, book.outline.glossary);
  index->glossary_terms = previous && index->glossary_entries == previous->glossary_entries
                              ? previous->glossary_terms
                              : std::make_shared<const std::vector<model::GlossaryTerm>>(book.outline.glossary);
  return index;
}

// Whether the weak pointer was made from that book.
bool built_from(const std::weak_ptr<const book::Book>& built, const std::shared_ptr<const book::Book>& book) {
  return !built.owner_before(book) && !book.owner_before(built);
}

}  // namespace

std::shared_ptr<const SearchIndex> search_index_for(ServerState& state, const model::Document& document) {
  std::lock_guard lock(state.features().search.index_mutex);
  auto found = state.features().search.indexes.find(document.id);
  std::shared_ptr<const SearchIndex> previous =
      found == state.features().search.indexes.end() ? nullptr : found->second.index;
  std::error_code error;
  if (!fs::exists(document.path, error) || error) return previous;  // its folder is gone
  try {
    // The cache answers from the watcher's word where it can, and takes the stamps of
    // what no watcher follows (pages reached through links) at each lookup.
    auto book = book::load_book_cached(state.books, document.path, server_book_inputs(state));
    if (previous && index_is_current(*previous, document) && built_from(found->second.book, book)) return previous;
    auto index = build_index(state, document, *book, previous.get());
    state.features().search.indexes[document.id] = {index, book};
    return index;
  } catch (const Error& failure) {
    log::warn("search", "the book {} could not be indexed: {}", document.path.string(), failure.message());
    return previous;
  }
}

std::vector<model::Document> open_book_documents(ServerState& state) {
  std::vector<model::Document> books;
  auto store = state.lock_store();
  for (const auto& document : store->documents) {
    if (document.format == "book" && !document.closed) books.push_back(document);
  }
  return books;
}

void warm_search_indexes(ServerState& state) {
  for (const auto& document : open_book_documents(state)) search_index_for(state, document);
}

void start_warming_search_indexes(const std::shared_ptr<ServerState>& state, async::Runtime& runtime) {
  auto warm = [](std::shared_ptr<ServerState> state, async::Runtime* runtime) -> async::Task<void> {
    // The coroutine's own parameter keeps the state; the closure holds a plain pointer,
    // as GCC 12 destroys a temporary inside co_await twice.
    ServerState* held = state.get();
    co_await runtime->run_blocking([held] { warm_search_indexes(*held); });
  };
  runtime.spawn(warm(state, &runtime), "warming the search indexes");
}

}  // namespace zenip::server::search
