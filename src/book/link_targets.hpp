#pragma once
// The files a page's links lead to, as moving pages reads them (link_move.hpp): the
// loader keeps them for every page (Book::link_targets), so that a move or rename reads
// and rewrites only the pages that link to what moved, and the facts of a page read only
// the pages that link to it.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "book/book.hpp"
#include "render/written_links.hpp"

namespace zenip::book {

// The normalized absolute paths the link rewriting of a move asks about in `text`, read
// from `folder`: sorted, each once. With `message_targets`, that is set to
// render::message_link_target_views of the text, read in the same walk over its lines.
std::vector<std::string> link_targets_of_text(std::string_view text, const std::filesystem::path& folder,
                                              std::vector<std::string_view>* message_targets = nullptr);

// The same as link_targets_of_text (`message_targets` then the local ones of the
// text's inline link and picture targets, in text order), read from what the text's
// parse found (`written`, render::written_links_of of the text) where that holds every
// target the walk over the text's lines would find: when the text has no reference
// definition or footnote, no double-quoted src or href, no embed fence, and each "](" in
// it is one of the parse's inline links (none in code, a fence, the front matter, or
// escaped). Other texts are walked as link_targets_of_text walks them.
// Whether `written` stands for every target the walk over `text` would find (see above).
bool parse_holds_link_targets(std::string_view text, const render::WrittenLinks& written);

std::vector<std::string> link_targets_of_parsed_text(std::string_view text, const std::filesystem::path& folder,
                                                     const render::WrittenLinks& written,
                                                     std::vector<std::string_view>* message_targets = nullptr);

// The same, as the book keeps them for the page (Book::link_targets).
LinkTargetList kept_link_targets_of_parsed_text(std::string_view text, const std::filesystem::path& folder,
                                                const render::WrittenLinks& written,
                                                std::vector<std::string_view>* message_targets = nullptr);

// Whether the page at `index` of the book's pages has a link that leads to one of
// `places` or into it (places spelled as `std::filesystem::path::lexically_normal`
// gives them, with no "/" at the end); true when the book does not know the page's
// targets.
bool page_may_link_into(const Book& book, std::size_t index, const std::vector<std::string>& places);

}  // namespace zenip::book
