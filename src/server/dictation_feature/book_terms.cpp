/*
 * Finds the book that stands behind a document and gathers the names this book defines; a caller
 * first turns its document into a folder, then asks for that folder's names.
 */
#include "server/dictation_feature/book_terms.hpp"

#include "book/book_cache.hpp"
#include "server/state/lookups.hpp"
#include "server/documents/page_rendering.hpp"
#include "server/state/server_state.hpp"

namespace zenip::server::dictation {

std::optional<BookOfDocument> book_of_document(ServerState& state, std::string_view target) {
  auto document = find_document_copy(state, target);
  if (!document || document->format != "book") return std::nullopt;
  // The lookup returned a copy, so its strings can be moved out.
  return BookOfDocument{std::move(document->path), std::move(document->title)};
}

std::vector<std::string> collect_book_terms(ServerState& state, const std::filesystem::path& folder) {
  const auto book = book::load_book_cached(state.books, folder, server_book_inputs(state));
  std::vector<std::string> terms;
  // A term "lease" with alias "tenancy", then a page "Rent", gives lease, tenancy, Rent.
  for (const auto& entry : book->outline.glossary) {
    terms.push_back(entry.term);
    terms.insert(terms.end(), entry.aliases.begin(), entry.aliases.end());
  }
  for (const auto& page : book->outline.pages) terms.push_back(page.title);
  return terms;
}

}  // namespace zenip::server::dictation
