#pragma once
// Permalinks to lines of a file at a commit in a GitHub markdown text: what GitHub shows
// as an excerpt of those lines under the comment. The review page's preview reads them
// to show the human those excerpts before anything is sent.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zenip::github {

// One permalink as read from the text.
struct CodeQuote {
  std::string commit;
  std::string path;
  std::uint32_t start = 0;
  std::uint32_t end = 0;
};

// Every link to a file of `repo` (owner/name) at a commit with a "#L12" or "#L12-L15"
// fragment, in text order; other links are left out.
std::vector<CodeQuote> code_quotes_in(std::string_view markdown, std::string_view repo);

// The permalink of a quote: ".../owner/name/blob/<commit>/<path>#L<start>", with
// "-L<end>" when the end lies after the start.
std::string code_quote_url(std::string_view repo, const CodeQuote& quote);

}  // namespace zenip::github
