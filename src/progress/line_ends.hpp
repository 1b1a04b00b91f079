#pragma once
// The lines of a batch of output, found in one pass over it: where each line feed lies,
// and whether any byte is one that clean_output_line removes (a carriage return or an
// escape). Output lines are mostly a few dozen bytes, where a call of memchr per line
// costs more than the line; the pass looks at sixteen bytes at a time (eight without
// SSE2), and the run loop then walks the lines without looking at their bytes again.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace zenip::progress {

struct LineEnds {
  std::vector<std::uint32_t> feeds;  // the offset of each line feed, in order
  bool needs_cleaning = false;       // some byte is a carriage return or an escape
};

// Fills `ends` for `text` (at most 4 GiB), reusing its room.
void find_line_ends(std::string_view text, LineEnds& ends);

// Calls `line` with each line of `text` that ends in a feed of `ends`, without its feed.
template <class Visit>
void for_each_line(std::string_view text, const LineEnds& ends, Visit&& line) {
  std::size_t start = 0;
  for (const std::uint32_t feed : ends.feeds) {
    line(std::string_view(text.data() + start, feed - start));  // the feeds lie in the text
    start = feed + std::size_t{1};
  }
}

}  // namespace zenip::progress
