#pragma once
// The file steps the page operations share: reading a template of the book, taking a
// page file to the Trash and back, moving page files into and out of the archive with
// what the state keeps about them following their keys.
//
// All of it runs outside the state lock; each step takes the locks it needs for its
// own moment (the own-writes lock, the state lock to re-point threads).
#include <cstddef>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "book/book.hpp"
#include "model/documents/document.hpp"
#include "server/pages/undo_tables.hpp"

namespace zenip::server {
class ServerState;
}

namespace zenip::server::pages {

// The text of the book's template `name` (meeting, meeting.md): the file
// templates/<name>.md below the root. A name that is absolute, has a ".." step or
// leads out of the templates folder through a link reads nothing. Fails with "the book
// has no template `<name>`" (the name as given), the read's failure as its cause.
std::string read_template_text(const std::filesystem::path& root, std::string_view name);

// Moves a page file of the book to the Trash: the own-writes table forgets it and the
// archive folders it leaves empty go. Gives its path in the Trash.
std::filesystem::path trash_page_file(ServerState& state, const std::filesystem::path& root,
                                      const std::filesystem::path& file);

// Moves the files to the Trash in order, all or none: when one cannot go, those that
// went are put back (newest first) and the failure is answered.
std::vector<TrashedFile> trash_page_files(ServerState& state, const std::filesystem::path& root,
                                          const std::vector<std::filesystem::path>& files);

// One planned move of a page file.
struct PageFileMove {
  std::filesystem::path from;
  std::filesystem::path to;
};

// What moving page files did: the old and new key of each moved page, and how many
// conversations now name a new key.
struct MovedPages {
  std::map<std::string, std::string> keys;
  std::size_t threads = 0;
};

// Moves page files without touching any link: every target is checked free first
// ("<path> exists already", nothing moved); then each file moves, its own-writes entry
// follows, emptied archive folders go, and the document's threads follow the keys of
// the files that moved (also when a later move fails, whose failure is then answered).
// Favourites and the reading place follow in the caller's commit (follow_page_keys).
MovedPages move_page_files(ServerState& state, const model::Document& document, const book::Book& book,
                           const std::vector<PageFileMove>& moves);

// Under the state lock: the document's favourites and reading place follow the keys.
void follow_page_keys(std::vector<model::Document>& documents, std::string_view document_id,
                      const std::map<std::string, std::string>& keys);

// Takes out of the store (committed, no event) the document's conversations that name
// at least one page and only pages among the keys; gives them in store order.
std::vector<model::Comment> take_threads_on_pages(ServerState& state, std::string_view document_id,
                                                  const std::vector<std::string>& keys);

// Whether a conversation of the document names the page key in its context.
bool page_has_thread(ServerState& state, std::string_view document_id, std::string_view key);

// A page file's text; fails "cannot read <path>" with the cause (a read error, or
// "stream did not contain valid UTF-8").
std::string read_page_text(const std::filesystem::path& file);

// "the book has no page `<key>`".
[[noreturn]] void no_page(std::string_view key);

}  // namespace zenip::server::pages
