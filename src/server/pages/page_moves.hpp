#pragma once
// Moving page files of a book so that the rest of the book follows: every operation
// that gives page files a new name or place (moves, file renames, retitling an
// untitled page) hands its list of moves to move_pages_with_links.
//
// The files move first; only then are links rewritten, and only for the files that
// did move, so links, files and the keys the state holds always agree, also when a
// move in the middle of the list fails (its failure is answered after the state has
// followed the files that moved).
#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "book/book.hpp"
#include "book/link_move.hpp"
#include "model/documents/document.hpp"
#include "server/pages/page_files.hpp"

namespace zenip::server {
class ServerState;
}

namespace zenip::server::pages {

// What a move did: link targets written anew (in page files and in conversation
// texts together) and conversations whose pages now have new keys.
struct LinkMoveCounts {
  std::size_t links = 0;
  std::size_t threads = 0;
  bool operator==(const LinkMoveCounts&) const = default;
};

// Moves the files in list order. Every `to` is checked first: one that exists fails
// "<to> exists already" before anything changes. A moved page that shows an outside
// file (`file` in its front matter) keeps pointing at it. Then, with `rewrite_links`,
// every relative link of the book's pages to a moved file and every link inside a moved
// page is written anew; the document's conversations follow the new keys, and, with
// `rewrite_links`, their texts' links (taken from the book root) too. Page writes are
// recorded as the server's own. The caller holds neither the state lock nor the
// own-writes lock, and emits the events.
LinkMoveCounts move_pages_with_links(ServerState& state, const model::Document& document, const book::Book& book,
                                     const std::vector<PageFileMove>& moves, bool rewrite_links);

// What the state and the book do after page files moved (by move_pages_with_links, or
// with the directory that holds them): the document's conversations and watches follow
// the new keys first, then, with `rewrite_links`, the links of every page of the book
// (as it was before the move) and of the conversations' texts to any file `lookup`
// says moved. `hint`, when given, tells from a page's text (and whether the page moved)
// whether it can hold a link the move changes; a page it rules out is not rewritten.
// Only the pages that moved and those whose links (Book::link_targets) lead to a moved
// file are read: to the files `moved` names, or into `moved_places` when given (the
// lookup moves whatever lies at or below them).
// The caller holds neither the state lock nor the own-writes lock.
using LinkHint = std::function<bool(std::string_view text, bool page_moved)>;

// What following a move did, and how many of its links were in pages that stayed.
struct FollowedMove {
  LinkMoveCounts counts;
  std::size_t links_outside = 0;
};
FollowedMove follow_moved_pages(ServerState& state, const model::Document& document, const book::Book& book,
                                const std::vector<PageFileMove>& moved, const book::MovedFiles& lookup,
                                bool rewrite_links, const LinkHint& hint = {},
                                const std::vector<std::filesystem::path>* moved_places = nullptr);

// Old page key to new page key, for each move.
std::map<std::string, std::string> moved_page_keys(const std::vector<PageFileMove>& moves,
                                                   const std::filesystem::path& root);

}  // namespace zenip::server::pages
