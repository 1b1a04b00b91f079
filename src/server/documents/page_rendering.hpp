#pragma once
// Pages as the server hands them out: one page of a loaded book rendered into its
// blocks, diagrams, table of contents, checklists and diagnostics (model::PageView),
// and the reads behind `page.get` that find the document and its page first.
//
// Rendering reads files but takes no lock: callers copy what they need from the state
// and get the book from the cache first; all of it runs on the blocking pool.
#include <functional>
#include <memory>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "book/book.hpp"
#include "book/book_load.hpp"
#include "format/format.hpp"
#include "git/choice.hpp"
#include "model/pages/page.hpp"
#include "render/picture_block.hpp"

namespace zenip::server {

class ServerState;

// What the server loads its books with: its diagram formats, the built-in blocks and its
// picture checksums.
book::BookLoadInputs server_book_inputs(ServerState& state);

// The same for a load made for the answer of one page of the document (no key: the
// book's home, whose page the load cannot know before it has loaded).
book::BookLoadInputs server_page_inputs(ServerState& state, std::string_view document,
                                        const std::optional<std::string>& key);

// A regular file's text when it reads as UTF-8; none when it is missing, unreadable,
// no regular file or not UTF-8 text.
std::optional<std::string> read_utf8_file(const std::filesystem::path& path);

// Whether a file extension (lower case, no dot) or format id names a diagram format.
bool is_diagram_extension(const format::FormatRegistry& formats, std::string_view extension);

// What rendering a page reads of its whole book (its link lookups, the fences of its
// block plugins): made once for the renderings of many pages of one loaded book.
struct BookRenderShared;
std::shared_ptr<const BookRenderShared> book_render_shared(const book::Book& book);

// What pages are rendered with: the diagram formats, the pictures' checksums and the
// git choice that checks the branch links (the server's features keep their own).
struct PageTools {
  const format::FormatRegistry& formats;
  render::PictureChecksums& pictures;
  std::shared_ptr<const git::GitChoice> git;
};
// The server's: its formats, its features' checksums and its current git choice.
PageTools page_tools(ServerState& state);

// Renders a copy of one page of the book. Never fails: an unreadable shown file is an
// empty page with `exists` false; diagnostics come in a fixed order (the renderer's,
// the hidden body under a shown file's front matter, the title rule, missing diagrams).
model::PageView render_page(const book::Book& book, model::PageEntry page, std::string_view document_id,
                            const PageTools& tools);
// The same with what it reads of the book made already (`book_render_shared` of this book).
model::PageView render_page(const book::Book& book, model::PageEntry page, std::string_view document_id,
                            const PageTools& tools, const BookRenderShared& shared);
// Renders many pages of one book as render_page does, on one thread per core, reading
// what every page needs of the book once; `done(i, view)` gets the i-th page's view, on
// any of those threads, once per page. A throw from `done` skips the pages not yet
// rendered and is thrown again here.
void render_pages(const book::Book& book, const std::vector<const model::PageEntry*>& pages,
                  std::string_view document_id, const PageTools& tools,
                  const std::function<void(std::size_t, model::PageView)>& done);
// The book page with that key (byte for byte), rendered; none when there is none.
std::optional<model::PageView> render_page_by_key(const book::Book& book, std::string_view key,
                                                  std::string_view document_id, const PageTools& tools);

// The page of an open book document (no key: the book's home). Fails "unknown document
// `x`", "<id> is a diagram, not a book of pages" or "<id> has no page `key`".
model::PageView get_book_page(ServerState& state, std::string_view document, const std::optional<std::string>& key);
// The archived page with that key; fails "the archive of <id> has no page `key`".
model::PageView get_archived_page(ServerState& state, std::string_view document, std::string_view key);

// A conversation's message rendered as a page's text is, block by block: links to the
// book's pages (none: no book) lead there, relative links and pictures count from
// `folder`, the fences of the book's plugins (the built-in ones without a book) come back
// as plugin blocks (their `plugin` set, their lines those of the message) and every
// other fence as code. A leading "---" is
// Markdown, and raw HTML shows as the text it is: a message is typed, not a page file.
std::vector<model::PageBlock> render_message_text(const book::Book* book, std::string_view text,
                                                  const std::filesystem::path& folder, std::string_view document_id,
                                                  render::PictureChecksums& pictures);

}  // namespace zenip::server
