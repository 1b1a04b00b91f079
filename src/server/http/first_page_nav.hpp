#pragma once
// The page list of a page the server draws (first_page.hpp), as the pages draw it by
// default (web/src/views/nav.ts): the book's folders, all open, its pages in book order
// under their folder (and under their parent page), the page shown marked and its steps
// in their room, the Questions and Conversations sections above, each with its moves.
// The pages' script takes it over in the same frame (book.ts); what only the pages know
// (the reader's settings, folds folded while the tab lived) they correct then.
#include <string>
#include <string_view>

#include "model/pages/book_outline.hpp"

namespace zenip::server::http {

// What the pages' live sections hold for the document, as the server knows it.
struct PageListFacts {
  bool no_open_questions = false;
  bool no_open_conversations = false;
};

// The `nav` of `book` for the document `document` with `current` shown; empty when the
// pages would draw more than this draws (favourites, the archive, resources) or the
// live sections are not known empty.
std::string page_list_markup(const model::BookOutline& book, std::string_view document, std::string_view current,
                             bool has_favorites, const PageListFacts& facts);

}  // namespace zenip::server::http
