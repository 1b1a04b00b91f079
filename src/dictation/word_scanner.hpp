#pragma once
// The words of a page that may belong in a book's dictation dictionary: names,
// identifiers, flags, abbreviations and ticket keys, each with the cleaned line it
// stands in as context for the agent that decides. Front matter, fenced code, HTML
// lines, table rules, URLs, file names, hashes and the server's ids are left out, and
// so are ordinary words, which mostly start in lower case. A pure function of the text.
#include <string>
#include <string_view>
#include <vector>

namespace zenip::dictation {

struct IndexCandidate {
  std::string word;     // in the page's letter case
  std::string context;  // the cleaned line, at most 200 characters
  bool operator==(const IndexCandidate&) const = default;
};

// The candidates in the order first found; no two share their lower-cased word.
std::vector<IndexCandidate> scan_page_words(std::string_view text);

// Whether a plain word of a line is worth considering.
bool looks_like_term(std::string_view word);

}  // namespace zenip::dictation
