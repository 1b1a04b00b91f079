#pragma once
// One pass over a page's text before it is parsed: where its lines start, and which of
// the few bytes that make the adapter look closer it holds. Most pages hold none of
// them, and each look (for a footnote, a carriage return, a byte that may not be
// UTF-8) was a pass of its own over the whole text, one of them after the parse, when
// the text had left the cache.
#include <cstdint>
#include <string_view>
#include <vector>

namespace zenip::render {

struct TextScan {
  bool caret = false;            // a "^": every footnote is written with one, or with "&"
  bool ampersand = false;        // an "&", as a caret written as a reference starts
  bool carriage_return = false;  // a "\r", which ends a line for the parser too
  bool ascii = true;             // no byte above 0x7F: the text is valid UTF-8
};

// Appends to `line_starts` the offset after each "\n" of `text`, in order.
TextScan scan_text(std::string_view text, std::vector<std::uint32_t>& line_starts);

}  // namespace zenip::render
