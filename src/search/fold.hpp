#pragma once
// Folding text for search: lower case (full Unicode lower case from U+00C0 up) and the
// common Latin accents folded to their base letters, so that "Muller" finds "Müller"
// and "strasse" finds "Straße". Texts are folded once when they enter an index or the
// conversation text cache; a query folds only its own words.
//
// Folded texts stay UTF-8, so a folded word is found in a folded text with a plain
// byte search (a match can only start at a character boundary).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zenip::search {

// A folded text and, for each of its characters, the index (in characters, from 0) of
// the source character it came from. "Straße" gives "strasse" and [0,1,2,3,4,4,5].
struct FoldedText {
  std::u32string chars;
  std::vector<std::uint32_t> origin;
};

// The folded text with its origin map, as characters (for snippets).
FoldedText normalize_for_search(std::u32string_view text);
// The folded text as UTF-8, without the map (for indexes and queries).
std::string fold_text(std::string_view text);

// The query folded and split at runs of Unicode white space; empty pieces dropped,
// order and duplicates kept.
std::vector<std::string> query_terms(std::string_view query);

}  // namespace zenip::search
