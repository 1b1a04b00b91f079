#pragma once
// The glossary of a book: one page whose headings name terms (with other spellings in
// brackets) and whose first paragraph below each heading defines it. Other pages
// underline the terms with their definitions; search looks in them.
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "model/pages/book_outline.hpp"
#include "model/pages/page.hpp"
#include "render/page_id_set.hpp"

namespace zenip::book {

using GlossaryTerm = model::GlossaryTerm;

// Whether a page id names a glossary page: its last segment, a leading run of digits,
// "-" and "_" dropped, is exactly "glossary" or "glossar".
bool is_glossary_page(std::string_view page_id);

// The ids for which `is_glossary_page` holds, in no particular order.
std::vector<std::string> glossary_candidates(const render::PageIdSet& page_ids);

// The glossary page: the one the book file's `glossary` names (".md" and ".markdown"
// endings dropped), and none when that is no page; without the key, the candidate with
// the fewest "/" and then the least id by bytes.
std::optional<std::string> choose_glossary_page(const std::optional<std::string>& configured,
                                                const render::PageIdSet& page_ids);

// The other spellings in a term's brackets: split at ",", "/" and ";", trimmed, pieces of
// two or more characters.
std::vector<std::string> split_aliases(std::string_view text);

// The terms of the glossary page from its blocks in page order: headings of level 3 when
// the page has any, else of level 2, each with the first paragraph, list or quote
// below it before the next heading. Definitions longer than 420 characters are cut and
// end in "...".
std::vector<GlossaryTerm> read_glossary(std::string_view page_id, const std::vector<model::PageBlock>& blocks);

}  // namespace zenip::book
