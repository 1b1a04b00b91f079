/*
 * Finds links to lines of a repository's files in markdown text and writes such links from their
 * parts. A link is cut out at its web prefix, then split into commit, path and line fragment, and
 * a link that fails at one of these steps is dropped without stopping the search.
 */
#include "github/permalinks.hpp"

#include <charconv>
#include <optional>

#include "github/markdown.hpp"

namespace zenip::github {
namespace {

// Where a link's address ends in markdown: white space, the closing parenthesis of a
// link, an angle bracket or a quote.
bool ends_address(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ')' || c == '>' || c == '"' || c == '\'' ||
         c == ']';
}

// The whole text has to be digits: from_chars stops at the first other character, so "12x" leaves
// ptr before end and gives none. A number too large for 32 bits gives none as well.
std::optional<std::uint32_t> line_number(std::string_view text) {
  std::uint32_t n = 0;
  const auto* end = text.data() + text.size();
  auto [ptr, error] = std::from_chars(text.data(), end, n);
  if (error != std::errc() || ptr != end || text.empty()) return std::nullopt;
  return n;
}

// "L12" or "L12-L15".
bool read_fragment(std::string_view fragment, CodeQuote& quote) {
  if (!fragment.starts_with('L')) return false;
  fragment.remove_prefix(1);
  // For "L12-L15" the text is now "12-L15": dash is 2, the start is "12", and skipping the two
  // characters of "-L" leaves "15".
  const auto dash = fragment.find("-L");
  const auto start = line_number(fragment.substr(0, dash));
  if (!start) return false;
  quote.start = quote.end = *start;
  if (dash == std::string_view::npos) return true;
  const auto end = line_number(fragment.substr(dash + 2));
  if (!end) return false;
  quote.end = *end;
  return true;
}

// "<commit>/<path>#L.." after ".../blob/".
std::optional<CodeQuote> read_quote(std::string_view rest) {
  const auto hash = rest.find('#');
  if (hash == std::string_view::npos) return std::nullopt;
  const auto place = rest.substr(0, hash);
  const auto slash = place.find('/');
  // Refuses an empty commit, a commit without a path, and a path that is empty after the slash.
  if (slash == 0 || slash == std::string_view::npos || slash + 1 == place.size()) return std::nullopt;
  CodeQuote quote;
  quote.commit = std::string(place.substr(0, slash));
  quote.path = std::string(place.substr(slash + 1));
  if (!read_fragment(rest.substr(hash + 1), quote)) return std::nullopt;
  return quote;
}

}  // namespace

std::vector<CodeQuote> code_quotes_in(std::string_view markdown, std::string_view repo) {
  const std::string prefix = std::string(github_web_address) + std::string(repo) + "/blob/";
  std::vector<CodeQuote> quotes;
  for (auto at = markdown.find(prefix); at != std::string_view::npos; at = markdown.find(prefix, at)) {
    auto end = at + prefix.size();
    while (end < markdown.size() && !ends_address(markdown[end])) ++end;
    if (auto quote = read_quote(markdown.substr(at + prefix.size(), end - at - prefix.size()))) {
      quotes.push_back(std::move(*quote));
    }
    // The search goes on behind the whole address, read or not, so the loop moves forward in
    // either case.
    at = end;
  }
  return quotes;
}

std::string code_quote_url(std::string_view repo, const CodeQuote& quote) {
  std::string url = std::string(github_web_address) + std::string(repo) + "/blob/" + quote.commit + "/" + quote.path +
                    "#L" + std::to_string(quote.start);
  // An end equal to the start gives the short form, "#L12" and not "#L12-L12".
  if (quote.end > quote.start) url += "-L" + std::to_string(quote.end);
  return url;
}

}  // namespace zenip::github
