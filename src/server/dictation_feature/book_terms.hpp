#pragma once
// The words an open book lends to dictation: which book stands behind a document, and
// the names the book itself defines (its glossary terms with their other spellings,
// then its page titles). Cleaning up a dictated text and the book's dictionary take
// these as the vocabulary the human writes with.
//
// The state lock is held only to find and copy a document; the book comes from the
// process-wide book cache, outside the state lock. Nothing here fails: an unknown
// document or one that is no book gives none.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zenip::server {
class ServerState;
}

namespace zenip::server::dictation {

// An open book: its folder and its title as the document records them.
struct BookOfDocument {
  std::filesystem::path folder;
  std::string title;
  bool operator==(const BookOfDocument&) const = default;
};

// The book of a document named by id, else by path; none when there is no such
// document or it is no book.
std::optional<BookOfDocument> book_of_document(ServerState& state, std::string_view target);

// The book's own names, loaded through the book cache: each glossary term followed by
// its other spellings, in the glossary's order, then every page's title in the book's
// page order. Repeats are kept.
std::vector<std::string> collect_book_terms(ServerState& state, const std::filesystem::path& folder);

}  // namespace zenip::server::dictation
