#pragma once
// The page operations of a book: create (and its undo), templates, sub pages (and
// their undo), browsing for files to link, archive, restore, delete, undelete and the
// facts shown before such a step; moves, titles, file names, favourites and the place
// of a folder among its siblings.
//
// Every operation copies the document and loads its book first (document_with_book:
// the state lock only for the lookup), does its file work without the state lock and
// changes the store, where it does, in one commit at the end. Failures are errors
// whose message is the sentence the human reads.
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "book/book.hpp"
#include "model/documents/document.hpp"
#include "model/pages/page_params.hpp"

namespace zenip::server {
class ServerState;
}

namespace zenip::server::pages {

// Where a new page goes and what it starts as; nothing is written yet.
struct NewPage {
  std::filesystem::path folder;
  std::string stem;  // the file takes the first free name stem.md, stem-2.md, ...
  std::string text;
};

// Under `parent` (beside its file, sorted after its sub pages, `parent` in its front
// matter), else at the top of `folder`, else at the top of the book. Fails with "the
// book has no page `x`" or "the book has no folder `x`".
NewPage prepare_new_page(const book::Book& book, const std::optional<std::string>& parent,
                         const std::optional<std::string>& folder, std::string_view stem);

model::PageResult handle_page_create(ServerState& state, const model::PageCreateParams& params);
model::PageResult handle_page_create_undo(ServerState& state, const model::PageTargetParams& params);
model::PageResult handle_page_template(ServerState& state, const model::PageTemplateParams& params);
model::PageResult handle_page_subpage(ServerState& state, const model::PageSubpageParams& params);
model::PageResult handle_page_subpage_undo(ServerState& state, const model::PageSubpageUndoParams& params);
model::PageBrowseResult handle_page_browse(ServerState& state, const model::PageBrowseParams& params);
model::PageResult handle_page_archive(ServerState& state, const model::PageTargetParams& params);
model::PageResult handle_page_restore(ServerState& state, const model::PageTargetParams& params);
model::PageResult handle_page_delete(ServerState& state, const model::PageTargetParams& params);
model::PageResult handle_page_undelete(ServerState& state, const model::PageUndoParams& params);
model::PageFacts handle_page_facts(ServerState& state, const model::PageTargetParams& params);
model::PageResult handle_page_move(ServerState& state, const model::PageMoveParams& params);
model::PageResult handle_page_title(ServerState& state, const model::PageTitleParams& params);
model::PageResult handle_page_rename_file(ServerState& state, const model::PageFileParams& params);
model::PageResult handle_page_favorite(ServerState& state, const model::PageFavoriteParams& params);
std::vector<std::string> handle_favorites_order(ServerState& state, const model::FavoritesOrderParams& params);
model::PageResult handle_section_move(ServerState& state, const model::SectionMoveParams& params);

// `page.link`: a new linked page for an outside markdown file (created exclusively,
// `page_created` announced), an existing linked page pointed at it (`page`), or the page
// that shows it already (`already`). Every check runs before anything is written: an
// absolute path is needed, of a markdown file outside the book.
model::PageLinkResult handle_page_link(ServerState& state, const model::PageLinkParams& params);
// `page.unlink`: the linked page named by its key or by a file (the outside one or its
// own) goes into the archive; the outside file stays.
model::PageLinkResult handle_page_unlink(ServerState& state, const model::PageUnlinkParams& params);
// `page.reveal`: the linked page's outside file shown in the file manager; its path.
std::filesystem::path handle_page_reveal(ServerState& state, const model::PageTargetParams& params);

// The favourites in a new order: the wanted entries that are favourites, each once,
// then the others in their order; none lost, none added.
std::vector<std::string> ordered_favorites(const std::vector<std::string>& current,
                                           const std::vector<std::string>& wanted);

// A bare page (the book marks it empty, no sub pages, no conversation) goes to the
// Trash with an undo record: the answer with `deleted` and `undo`. None when the page
// holds more (nothing is done then).
std::optional<model::PageResult> trash_bare_page(ServerState& state, const model::Document& document,
                                                 const book::Book& book, const book::Page& page);

}  // namespace zenip::server::pages
