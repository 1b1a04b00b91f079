// The small pieces every save shares: the text hash and the book document a save
// writes into.
#include <fmt/format.h>

#include "core/text.hpp"
#include "core/error.hpp"
#include "server/document_saves/saving.hpp"
#include "server/state/errors.hpp"
#include "server/state/lookups.hpp"

namespace zenip::server::document_saves {

std::string text_hash(std::string_view text) {
  return text::fnv1a64_hex(text);
}

model::Document book_document(ServerState& state, std::string_view target) {
  auto document = find_document_copy(state, target);
  if (!document) throw unknown_document_error(target);
  if (document->format != "book") throw Error(fmt::format("{} is a diagram, not a book of pages", document->id));
  return std::move(*document);
}

}  // namespace zenip::server::document_saves
