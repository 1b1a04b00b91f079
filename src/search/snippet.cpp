/*
 * Cuts a marked excerpt out of a text. The text is decoded to characters with its white space
 * collapsed, and the terms are looked for in the folded form of that string. Each hit is mapped
 * back to the collapsed string, a window is laid around the first one, and the window is split
 * into plain and marked parts. The positions passed between the steps are character indexes into
 * the one collapsed string, not bytes.
 */
#include "search/snippet.hpp"

#include <algorithm>
#include <utility>

#include "format/chars.hpp"
#include "search/fold.hpp"

namespace zenip::search {
namespace {

using Range = std::pair<std::size_t, std::size_t>;  // collapsed characters, end exclusive

constexpr std::size_t window_length = 140;
constexpr std::size_t lead_in = 40;

// A gap is noted but written only when another character follows, and only after the first one, so
// both ends come out trimmed: "  a \n b " gives "a b".
std::u32string collapsed_chars(std::string_view text) {
  std::u32string out;
  bool gap = false;
  for (char32_t c : format::decode_chars(text)) {
    if (format::is_white_space(c)) {
      gap = !out.empty();
      continue;
    }
    if (gap) out.push_back(U' ');
    gap = false;
    out.push_back(c);
  }
  return out;
}

// Every occurrence of every term, mapped back to collapsed characters, sorted and merged.
std::vector<Range> marked_ranges(const std::u32string& collapsed, std::span<const std::string> terms) {
  FoldedText folded = normalize_for_search(collapsed);
  std::vector<Range> ranges;
  for (const auto& term_text : terms) {
    std::u32string term = format::decode_chars(term_text);
    // An empty term would be found at `from` again and again without moving on.
    if (term.empty()) continue;
    std::size_t from = 0;
    while (true) {
      std::size_t at = folded.chars.find(term, from);
      if (at == std::u32string::npos) break;
      // Folding can change the number of characters, so both ends go through `origin`; the last
      // matched character's origin plus one is the exclusive end.
      ranges.emplace_back(folded.origin[at], folded.origin[at + term.size() - 1] + 1);
      from = at + term.size();
    }
  }
  // Hits arrive term by term; the merge below looks only at the last range and needs them in
  // order. Touching ranges join too: (2,5) and (5,7) become (2,7).
  std::sort(ranges.begin(), ranges.end());
  std::vector<Range> merged;
  for (const auto& range : ranges) {
    if (!merged.empty() && range.first <= merged.back().second) {
      merged.back().second = std::max(merged.back().second, range.second);
    } else {
      merged.push_back(range);
    }
  }
  return merged;
}

// Looks for the earliest space in the lead-in. With the match at 60 it tests 19 to 58: a space at
// 25 starts the window at 26, and with none it starts at the match itself.
std::size_t window_start(const std::u32string& chars, std::size_t first) {
  if (first <= lead_in) return 0;
  for (std::size_t i = first - lead_in - 1; i <= first - 2; ++i) {
    if (format::is_white_space(chars[i])) return i + 1;
  }
  return first;
}

// Moves the end back to the last space after the match's first character, or cuts at the full
// length when there is none. `chars[e]` exists because shorter texts have returned already.
std::size_t window_end(const std::u32string& chars, std::size_t start, std::size_t first) {
  const std::size_t n = chars.size();
  if (n <= start + window_length) return n;
  const std::size_t e = start + window_length;
  for (std::size_t i = e; i >= first + 1; --i) {
    if (format::is_white_space(chars[i])) return i;
    if (i == 0) break;
  }
  return e;
}

}  // namespace

std::vector<model::SnippetPart> make_snippet(std::string_view text, std::span<const std::string> terms) {
  const std::u32string chars = collapsed_chars(text);
  const std::vector<Range> ranges = marked_ranges(chars, terms);
  const std::size_t first = ranges.empty() ? 0 : ranges.front().first;
  const std::size_t start = window_start(chars, first);
  const std::size_t end = window_end(chars, start, first);

  std::vector<model::SnippetPart> parts;
  std::u32string plain = start > 0 ? U"…" : U"";
  std::size_t at = start;
  for (const auto& [from, to] : ranges) {
    // The window may cut a match: with the end at 140, a range (130,150) is marked from 130 to
    // 140, and one starting at 140 or later is skipped.
    std::size_t clipped_from = std::max(from, at);
    std::size_t clipped_to = std::min(to, end);
    if (clipped_from >= clipped_to) continue;
    plain.append(chars, at, clipped_from - at);
    if (!plain.empty()) parts.push_back({format::encode_chars(plain), false});
    plain.clear();
    parts.push_back({format::encode_chars(std::u32string_view(chars).substr(clipped_from, clipped_to - clipped_from)), true});
    at = clipped_to;
  }
  if (at < end) plain.append(chars, at, end - at);
  if (end < chars.size()) plain += U"…";
  if (!plain.empty()) parts.push_back({format::encode_chars(plain), false});
  return parts;
}

}  // namespace zenip::search
